// The batch report as one PDF: a cover with the summary of every entry, then one report page per
// trace or pair, worked out and drawn in a worker so that the window stays responsive. The page
// hands over only what a page is made from (records, samples, annotations, verdicts, settings),
// one page at a time: the next goes once the worker has drawn the last, so no more than one
// page's data is in flight. Without a worker the pages are worked out and drawn on the page
// itself, with a pause between pages for the window.
import { DateTime } from 'luxon'
import { appVersion } from '../buildInfo'
import { cancelled, isAbort } from '../bridge'
import type { ViewSettings } from '../rules/settings'
import type { TableEntry } from '../rules/traceTable'
import type { EntryFigures } from '../rules/traceTableView'
import type { Annotations } from '../rules/types'
import type { JudgingSettings } from '../rules/verdict'
import { createBatchDocument } from './batchPdfDocument'
import { requestedPage, type BatchPdfReply, type BatchPdfRequest, type PageRequest } from './batchPdfMessages'
import { outputTimeText } from './reportFields'
import type { TraceData, TracePageInput } from './tracePageContent'
import { entryJudgedLink, type NamedJudgedLink } from './verdictBlock'

/**
 * Where the batch's pages read the settings, the cords and limits, the traces table's figures and
 * the open traces. What it hands out goes to a worker as it is: plain data, no reactive proxies.
 */
export interface PageSource {
  settings: ViewSettings
  judging: JudgingSettings
  figuresOf(entry: TableEntry): EntryFigures
  /** What is held of a trace; a part not read is null. */
  traceOf(path: string): TraceData
  annotationsOf(path: string): Annotations
}

/** What the batch's pages show. */
export interface BatchPages extends Omit<PageSource, 'figuresOf'> {
  entries: readonly TableEntry[]
  /** Each entry's figures, in the entries' order, for the cover. */
  figures: readonly EntryFigures[]
  /** Each entry's verdict as the native judge gave it, in the entries' order; null for none yet. */
  judged: readonly (NamedJudgedLink | null)[]
}

/** The pages of the entries, their figures and verdicts taken once. */
export function batchPages({ figuresOf, ...source }: PageSource, entries: readonly TableEntry[]): BatchPages {
  return { ...source, entries, figures: entries.map((entry) => figuresOf(entry)), judged: entries.map(entryJudgedLink) }
}

/** Where pages go to be worked out and drawn: the worker, or the page itself. */
interface PageSink {
  /** Resolves once the page has been drawn. */
  draw(page: PageRequest): Promise<void>
  finish(): Promise<ArrayBuffer>
  close(): void
}

// A trace whose samples are a copy of the store's, whose buffer is then moved to the worker:
// copying the levels costs the page less than cloning them as a message, and the store keeps its own.
function movedSamples(trace: TraceData, transfer: Transferable[]): TraceData {
  if (trace.samples == null) return trace
  const levels = trace.samples.levels.slice()
  transfer.push(levels.buffer)
  return { ...trace, samples: { step: trace.samples.step, levels } }
}

function withMovedSamples(page: PageRequest): [PageRequest, Transferable[]] {
  if (page.kind === 'cover') return [page, []]
  const transfer: Transferable[] = []
  const { trace, pair } = page.input
  const input = { ...page.input, trace: movedSamples(trace, transfer), pair: pair && { ...pair, b: movedSamples(pair.b, transfer) } }
  return [{ kind: 'trace', input }, transfer]
}

function workerSink(): PageSink {
  const worker = new Worker(new URL('./batchPdfWorker.ts', import.meta.url), { type: 'module' })
  let broken: string | null = null
  let waiting: { resolve: (reply: BatchPdfReply) => void; reject: (error: Error) => void } | null = null
  const settle = (reply: BatchPdfReply | null, failure: string | null) => {
    const current = waiting
    waiting = null
    if (failure != null) {
      broken ??= failure
      current?.reject(new Error(failure))
    } else if (reply != null) {
      current?.resolve(reply)
    }
  }
  worker.addEventListener('message', (event: MessageEvent<BatchPdfReply>) => {
    const reply = event.data
    if (reply.kind === 'failure') settle(null, reply.failure)
    else settle(reply, null)
  })
  worker.addEventListener('messageerror', () => settle(null, 'the batch PDF worker sent a reply that could not be read'))
  worker.addEventListener('error', (event) => settle(null, event.message || 'the batch PDF worker could not be loaded'))

  function ask(request: BatchPdfRequest, transfer: Transferable[] = []): Promise<BatchPdfReply> {
    return new Promise((resolve, reject) => {
      if (broken != null) {
        reject(new Error(broken))
        return
      }
      waiting = { resolve, reject }
      worker.postMessage(request, transfer)
    })
  }

  return {
    async draw(page) {
      await ask(...withMovedSamples(page))
    },
    async finish() {
      const reply = await ask({ kind: 'finish' })
      if (reply.kind !== 'finished') throw new Error('the batch PDF worker answered the finish with a page')
      return reply.pdf
    },
    close() {
      worker.terminate()
    },
  }
}

function nextTask(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0))
}

async function pageSink(): Promise<PageSink> {
  const document = await createBatchDocument()
  return {
    async draw(page) {
      document.addPage(requestedPage(page))
      await nextTask()
    },
    async finish() {
      return document.finish()
    },
    close() {},
  }
}

function entryRequest(pages: BatchPages, byline: string, entry: TableEntry, judged: NamedJudgedLink | null): PageRequest {
  const row = entry.kind === 'trace' ? entry.row : entry.a
  const input: TracePageInput = {
    settings: pages.settings,
    byline,
    judging: pages.judging,
    judged,
    traceLink: row,
    trace: pages.traceOf(row.path),
    error: row.error,
    ...pages.annotationsOf(row.path),
    pair: entry.kind === 'pair' ? { b: pages.traceOf(entry.b.path), analysis: entry.analysis } : null,
  }
  return { kind: 'trace', input }
}

async function drawAll(
  pages: BatchPages,
  sink: PageSink,
  progress: (done: number, total: number) => void,
  signal: AbortSignal,
): Promise<Blob> {
  let stop: (error: DOMException) => void = () => {}
  const aborted = new Promise<never>((_, reject) => {
    stop = reject
  })
  aborted.catch(() => {})
  const onAbort = () => stop(cancelled())
  signal.addEventListener('abort', onAbort)
  // Nothing more is gathered once aborted, and whatever the sink is doing, an abort ends the
  // wait for it at once.
  const step = <T>(work: () => Promise<T>): Promise<T> => {
    if (signal.aborted) return Promise.reject(cancelled())
    return Promise.race([work(), aborted])
  }
  try {
    const { settings, judging, entries, figures, judged } = pages
    const date = outputTimeText(DateTime.now())
    const byline = `by Quillon · v${appVersion} · printed ${date}`
    progress(0, entries.length)
    await step(() => sink.draw({ kind: 'cover', input: { settings, judging, byline, date, figures, judged } }))
    for (const [index, entry] of entries.entries()) {
      await step(() => sink.draw(entryRequest(pages, byline, entry, judged[index] ?? null)))
      progress(index + 1, entries.length)
    }
    const pdf = await step(() => sink.finish())
    return new Blob([pdf], { type: 'application/pdf' })
  } finally {
    signal.removeEventListener('abort', onAbort)
    sink.close()
  }
}

/**
 * The batch report's PDF for the entries in the order given. Calls `progress` with the entries
 * drawn so far; rejects with an `AbortError` DOMException as soon as `signal` aborts.
 */
export async function renderBatchPdf(
  pages: BatchPages,
  progress: (done: number, total: number) => void,
  signal: AbortSignal,
): Promise<Blob> {
  if (signal.aborted) throw cancelled()
  let sink: PageSink
  try {
    sink = workerSink()
  } catch (error) {
    console.warn('Batch PDF worker unavailable, drawing the pages on the page:', error)
    return drawAll(pages, await pageSink(), progress, signal)
  }
  try {
    return await drawAll(pages, sink, progress, signal)
  } catch (error) {
    if (isAbort(error)) throw error
    console.warn('Batch PDF worker failed, drawing the pages on the page:', error)
    return drawAll(pages, await pageSink(), progress, signal)
  }
}
