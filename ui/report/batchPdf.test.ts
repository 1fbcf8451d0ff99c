import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { straightTrace } from '../rules/recordFixtures'
import type { TableEntry, TraceTableRow } from '../rules/traceTable'
import { judgedLink } from '../rules/verdictFixtures'
import type { PageContent } from './batchPageModel'
import { batchPages, renderBatchPdf } from './batchPdf'
import { requestedPage, type BatchPdfRequest } from './batchPdfMessages'
import { eventfulRecord } from './batchPdfTestPages'
import { workspace, workspaceBatchSource } from './fixtures'

// The document drawn on the page when no worker runs: it keeps the pages it is given.
const onPage = vi.hoisted(() => ({ pages: [] as PageContent[] }))

vi.mock('./batchPdfDocument', () => ({
  createBatchDocument: async () => ({
    addPage: (page: PageContent) => onPage.pages.push(page),
    finish: () => new TextEncoder().encode('%PDF-on-page').buffer,
  }),
}))

type Behaviour = 'draw' | 'no worker' | 'load error' | 'stall after cover'

const workers = vi.hoisted(() => ({
  behaviour: 'draw' as Behaviour,
  started: 0,
  /** What the worker received, as a copy: what the page posts must survive a structured clone. */
  posted: [] as BatchPdfRequest[],
  /** The pages the worker worked out from what it received. */
  pages: [] as PageContent[],
  /** How many buffers each request moved rather than copied. */
  transferred: [] as number[],
  /** Requests posted before the last one was answered. */
  overlapping: 0,
  terminated: 0,
}))

// Stands in for the browser's Worker: works out and draws (answers) each request as `behaviour` says.
class FakeWorker extends EventTarget {
  private answering = false

  constructor() {
    super()
    if (workers.behaviour === 'no worker') throw new DOMException('workers are not allowed', 'SecurityError')
    workers.started += 1
  }

  postMessage(message: BatchPdfRequest, transfer: Transferable[] = []) {
    const request = structuredClone(message, { transfer })
    workers.posted.push(request)
    workers.transferred.push(transfer.length)
    if (this.answering) workers.overlapping += 1
    this.answering = true
    const reply = (data: unknown) =>
      queueMicrotask(() => {
        this.answering = false
        this.dispatchEvent(new MessageEvent('message', { data }))
      })
    if (workers.behaviour === 'load error') queueMicrotask(() => this.dispatchEvent(new Event('error')))
    else if (workers.behaviour === 'stall after cover' && workers.posted.length > 1) return
    else if (request.kind === 'finish') reply({ kind: 'finished', pdf: new TextEncoder().encode('%PDF-worker').buffer })
    else {
      workers.pages.push(requestedPage(request))
      reply({ kind: 'drawn' })
    }
  }

  terminate() {
    workers.terminated += 1
  }
}

function row(name: string): TraceTableRow {
  return {
    ...judgedLink(),
    limits_name: null,
    path: `/traces/${name}`,
    file_name: name,
    error: null,
    fibre_id: 'F-07',
    cable_id: null,
    location_a: null,
    location_b: null,
    wavelength_nm: 1550,
    pulse_width_ns: 100,
    fibre_length_m: 2042.18,
    end_to_end_loss_db: 1.234,
    attenuation_db_per_km: 0.6,
    optical_return_loss_db: 41.5,
    shown_events: 3,
    worst_non_reflective_loss_db: 0.31,
    worst_reflective_loss_db: 0.12,
    worst_reflectance_db: -45,
    pass: true,
  }
}

const entries: TableEntry[] = [
  { kind: 'trace', row: row('east.sor') },
  { kind: 'pair', a: row('east.sor'), b: row('west.sor'), analysis: null },
]

function pageFiles(pages: PageContent[]): (string | null)[] {
  return pages.map((page) => page.header.file ?? page.header.title)
}


beforeEach(() => {
  workers.behaviour = 'draw'
  workers.started = 0
  workers.posted = []
  workers.pages = []
  workers.transferred = []
  workers.overlapping = 0
  workers.terminated = 0
  onPage.pages = []
  vi.stubGlobal('Worker', FakeWorker)
  vi.spyOn(console, 'warn').mockImplementation(() => {})
  const graph = straightTrace(2500, 0, 0.35)
  workspace({
    '/traces/east.sor': { record: eventfulRecord(), graph, markers: [{ distance_m: 700, tag: 'manhole', note: '', created_at: 0 }] },
    '/traces/west.sor': { record: eventfulRecord(), graph },
  })
})

afterEach(() => {
  vi.unstubAllGlobals()
})

describe('renderBatchPdf', () => {
  it('hands what the cover and each entry are made from to the worker one at a time, with progress per entry', async () => {
    const progress: [number, number][] = []
    const source = workspaceBatchSource()
    const blob = await renderBatchPdf(batchPages(source, entries), (done, total) => progress.push([done, total]), new AbortController().signal)

    expect(await blob.text()).toBe('%PDF-worker')
    expect(blob.type).toBe('application/pdf')
    expect(progress).toEqual([
      [0, 2],
      [1, 2],
      [2, 2],
    ])
    expect(workers.posted.map((request) => request.kind)).toEqual(['cover', 'trace', 'trace', 'finish'])
    expect(workers.overlapping).toBe(0)
    expect(pageFiles(workers.pages)).toEqual(['Cable report', 'east.sor', 'east.sor'])
    // The worker gets the samples themselves, a copy of each moved over, and the page keeps its own.
    expect(workers.transferred).toEqual([0, 1, 2, 0])
    const [, trace, pair] = workers.posted
    expect(trace.kind === 'trace' && trace.input.trace.samples?.levels).toEqual(source.traceOf('/traces/east.sor').samples?.levels)
    expect(pair.kind === 'trace' && pair.input.pair?.b.samples?.levels.length).toBeGreaterThan(0)
    expect(source.traceOf('/traces/east.sor').samples?.levels.length).toBeGreaterThan(0)
    expect(workers.terminated).toBe(1)
  })

  it('reads markers and the pair from the stores', async () => {
    await renderBatchPdf(batchPages(workspaceBatchSource(), entries), () => {}, new AbortController().signal)
    const [, trace, pair] = workers.pages
    expect(trace.sections.some((section) => section.kind === 'table' && section.heading === 'Annotations')).toBe(true)
    const chart = pair.sections.find((section) => section.kind === 'chart')
    expect(chart?.kind === 'chart' && chart.lines.map((line) => line.label)).toEqual(['A → B: F-07', 'B → A: F-07'])
  })

  it('stops the worker and rejects with an AbortError when cancelled', async () => {
    workers.behaviour = 'stall after cover'
    const controller = new AbortController()
    const progress = vi.fn()
    const rendering = renderBatchPdf(batchPages(workspaceBatchSource(), entries), progress, controller.signal)
    await vi.waitFor(() => expect(workers.posted).toHaveLength(2))
    controller.abort()

    await expect(rendering).rejects.toMatchObject({ name: 'AbortError' })
    await expect(rendering).rejects.toBeInstanceOf(DOMException)
    expect(workers.terminated).toBe(1)
    expect(workers.posted).toHaveLength(2)
    expect(progress).toHaveBeenLastCalledWith(0, 2)
    expect(onPage.pages).toEqual([])
  })

  it('starts nothing for a signal already aborted', async () => {
    const controller = new AbortController()
    controller.abort()
    await expect(renderBatchPdf(batchPages(workspaceBatchSource(), entries), () => {}, controller.signal)).rejects.toMatchObject({ name: 'AbortError' })
    expect(workers.started).toBe(0)
  })

  it.each<Behaviour>(['no worker', 'load error'])('draws the pages on the page when the worker gives %s', async (behaviour) => {
    workers.behaviour = behaviour
    const progress: [number, number][] = []
    const blob = await renderBatchPdf(batchPages(workspaceBatchSource(), entries), (done, total) => progress.push([done, total]), new AbortController().signal)

    expect(await blob.text()).toBe('%PDF-on-page')
    expect(pageFiles(onPage.pages)).toEqual(['Cable report', 'east.sor', 'east.sor'])
    expect(progress.at(-1)).toEqual([2, 2])
    expect(console.warn).toHaveBeenCalledOnce()
  })

  it('can be cancelled while drawing on the page', async () => {
    workers.behaviour = 'no worker'
    const controller = new AbortController()
    const rendering = renderBatchPdf(batchPages(workspaceBatchSource(), entries), (done) => done === 1 && controller.abort(), controller.signal)
    await expect(rendering).rejects.toMatchObject({ name: 'AbortError' })
    expect(pageFiles(onPage.pages)).toEqual(['Cable report', 'east.sor'])
  })
})
