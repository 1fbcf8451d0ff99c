// The batch export: the chosen entries as one PDF, two CSVs and a workbook, under one stem the
// user chose once. Every file is written beside its destination and all of them take their
// names together at the end, so while anything is still being read, drawn or written a cancel or
// a failure leaves every destination as it was: nothing half-written, and no batch half-saved.
// Only when putting the finished files in place fails, after the earlier ones of the batch have
// taken their names, do those (whole) files stay; the failure names them.
import {
  beginExport,
  cancelled,
  errorText,
  isAbort,
  type DialogFilter,
  type ExportBytes,
  type ExportStream,
} from '../bridge'
import { entryRows, type TableEntry } from '../rules/traceTable'
import { batchEventsCsv, fileEvents, summaryCsv, summaryLines, type FileEvent, type SummaryLine } from './batchCsv'
import { batchPages, renderBatchPdf, type BatchPages, type PageSource } from './batchPdf'
import { batchWorkbook } from './batchWorkbook'
import { exportFilters } from './exportNames'

/** What the user can choose to export: the PDF report, the two CSVs, the workbook. */
export type BatchFormat = 'pdf' | 'csv' | 'xlsx'

export const BATCH_FORMATS: readonly BatchFormat[] = ['pdf', 'csv', 'xlsx']

/** One file of the batch. */
export type BatchFile = 'pdf' | 'summaryCsv' | 'eventsCsv' | 'xlsx'

const filesOfFormat: Record<BatchFormat, BatchFile[]> = {
  pdf: ['pdf'],
  csv: ['summaryCsv', 'eventsCsv'],
  xlsx: ['xlsx'],
}

const nameEndings: Record<BatchFile, string> = {
  pdf: '.pdf',
  summaryCsv: '-summary.csv',
  eventsCsv: '-events.csv',
  xlsx: '.xlsx',
}

export interface BatchDestination {
  file: BatchFile
  path: string
}

/** The files of the chosen formats under `stem`, in the order the formats are listed. */
export function batchDestinations(stem: string, formats: readonly BatchFormat[]): BatchDestination[] {
  return BATCH_FORMATS.filter((format) => formats.includes(format)).flatMap((format) =>
    filesOfFormat[format].map((file) => ({ file, path: `${stem}${nameEndings[file]}` })),
  )
}

// Longest first, so that "-summary.csv" goes whole rather than leaving "-summary".
const knownEndings = Object.values(nameEndings).sort((a, b) => b.length - a.length)

/**
 * The stem of the name chosen in the save dialog: the name without the ending of any batch file,
 * matched whatever its case, so that choosing "Span-summary.csv" gives "Span" and not
 * "Span-summary-summary.csv". Any other name is the stem as it is.
 */
export function batchStem(chosen: string): string {
  const lower = chosen.toLowerCase()
  const ending = knownEndings.find((end) => lower.endsWith(end) && lower.length > end.length && !lower.endsWith(`/${end}`))
  return ending == null ? chosen : chosen.slice(0, chosen.length - ending.length)
}

// A name that cannot reach outside the chosen folder, whatever a cable ID holds.
function safeName(text: string): string {
  return text.replace(/[/\\\0]/g, '-').replace(/^\.+/, '').trim()
}

/**
 * The name the save dialog suggests: the cable's ID when every entry shares one, else "cable",
 * then "-report", ending as the first file of the chosen formats does.
 */
export function defaultBatchName(entries: readonly TableEntry[], formats: readonly BatchFormat[]): string {
  const cables = new Set(entries.flatMap(entryRows).map((row) => row.cable_id?.trim() ?? ''))
  const [only] = cables
  const cable = cables.size === 1 && only !== '' ? safeName(only) : ''
  const stem = `${cable === '' ? 'cable' : cable}-report`
  return batchDestinations(stem, formats)[0]?.path ?? `${stem}.pdf`
}

const formatFilters: Record<BatchFormat, DialogFilter> = {
  pdf: exportFilters.pdf,
  csv: exportFilters.csv,
  xlsx: { name: 'Excel workbook', extensions: ['xlsx'] },
}

/** What the one save dialog of a batch offers: a filter per chosen format. */
export function batchFilters(formats: readonly BatchFormat[]): DialogFilter[] {
  return BATCH_FORMATS.filter((format) => formats.includes(format)).map((format) => formatFilters[format])
}

export interface BatchProgress {
  /** Reading traces not yet loaded, drawing the PDF's pages, or putting the files in place. */
  stage: 'reading' | 'drawing' | 'saving'
  /** Entries done so far, of `total`. */
  done: number
  total: number
}

const stageWords: Record<BatchProgress['stage'], string> = {
  reading: 'Reading traces',
  drawing: 'Drawing pages',
  saving: 'Saving files',
}

/** "Drawing pages: 3 of 96". */
export function batchProgressText(progress: BatchProgress): string {
  return `${stageWords[progress.stage]}: ${progress.done} of ${progress.total}`
}

export interface BatchRequest {
  entries: TableEntry[]
  formats: BatchFormat[]
  /** The destinations' common beginning: a path without an ending. */
  stem: string
}

/**
 * What the batch reads, handed in by its caller: the settings, the figures the traces table has
 * worked out, and what is held of the open traces.
 */
export interface BatchSource extends PageSource {
  /**
   * Fetches an opened trace's record, and its samples when `withSamples`, where none is held yet;
   * rejects with the error text.
   */
  fetchMissingTraceData(path: string, withSamples: boolean): Promise<void>
}

export type BatchOutcome =
  | { kind: 'saved'; paths: string[] }
  | { kind: 'cancelled' }
  /** `path` is the file that could not be written, if the failure was one file's; `saved` the files already in place. */
  | { kind: 'failed'; path: string | null; error: string; saved: string[] }

/** A failure that belongs to one destination. */
class FileFailure {
  constructor(
    readonly path: string,
    readonly error: unknown,
  ) {}
}

// Fetches what the batch reads and the store does not hold yet: the record of every trace that
// was read, and its samples when the PDF is drawn. A failure names the trace.
async function loadMissing(
  source: BatchSource,
  entries: readonly TableEntry[],
  withSamples: boolean,
  progress: (progress: BatchProgress) => void,
  signal: AbortSignal,
): Promise<void> {
  const total = entries.length
  progress({ stage: 'reading', done: 0, total })
  for (const [index, entry] of entries.entries()) {
    for (const row of entryRows(entry).filter((read) => read.error == null)) {
      await source
        .fetchMissingTraceData(row.path, withSamples)
        .catch((error: unknown) => Promise.reject(`${row.file_name}: ${errorText(error)}`))
      if (signal.aborted) throw cancelled()
    }
    progress({ stage: 'reading', done: index + 1, total })
  }
}

function utf8(text: string): Uint8Array<ArrayBuffer> {
  return new TextEncoder().encode(text)
}

/** What every file of one batch is made from, taken once when the batch starts. */
interface BatchContent {
  pages: BatchPages
  /** The summary's lines: each entry's figures and verdict. */
  lines: readonly SummaryLine[]
  /** The link events of every trace read, worked out when first asked for. */
  events(signal: AbortSignal): Promise<readonly FileEvent[]>
}

function batchContent(source: BatchSource, entries: readonly TableEntry[]): BatchContent {
  let events: Promise<FileEvent[]> | null = null
  const pages = batchPages(source, entries)
  return {
    pages,
    lines: summaryLines(pages.figures, pages.judged),
    events: (signal) => (events ??= fileEvents(source.settings, entries, (path) => source.traceOf(path).record, signal)),
  }
}

// The bytes of one file; the PDF reports its pages as they are drawn.
async function fileBytes(
  file: BatchFile,
  content: BatchContent,
  progress: (progress: BatchProgress) => void,
  signal: AbortSignal,
): Promise<ExportBytes> {
  const { settings, judging } = content.pages
  switch (file) {
    case 'summaryCsv':
      return utf8(await summaryCsv(settings, content.lines, signal))
    case 'eventsCsv':
      return utf8(await batchEventsCsv(settings, await content.events(signal), signal))
    case 'xlsx':
      return batchWorkbook(settings, judging, content.lines, await content.events(signal), signal)
    case 'pdf':
      return renderBatchPdf(content.pages, (done, total) => progress({ stage: 'drawing', done, total }), signal)
  }
}

// The CSVs first, made on the page; then the workbook and the PDF, each in a worker of its own,
// side by side, the PDF, which takes longest, written last, so that a cancel stops the most work.
const makingOrder: BatchFile[] = ['summaryCsv', 'eventsCsv', 'xlsx', 'pdf']
const madeAlongside: ReadonlySet<BatchFile> = new Set(['xlsx'])

async function writeAll(
  request: BatchRequest,
  source: BatchSource,
  destinations: BatchDestination[],
  streams: Map<BatchFile, ExportStream>,
  progress: (progress: BatchProgress) => void,
  signal: AbortSignal,
): Promise<void> {
  const wanted = new Set(destinations.map((destination) => destination.file))
  const content = batchContent(source, request.entries)
  await loadMissing(source, request.entries, wanted.has('pdf'), progress, signal)
  // Every temporary file is created before anything is made, so that a destination that cannot
  // be written is known at once, not after the pages have been drawn.
  for (const { file, path } of destinations) {
    if (signal.aborted) throw cancelled()
    streams.set(file, await beginExport(path).catch((error: unknown) => Promise.reject(new FileFailure(path, error))))
  }
  // Stops a file made alongside when another fails, as a cancel does.
  const stop = new AbortController()
  const onAbort = () => stop.abort()
  signal.addEventListener('abort', onAbort)
  const files = makingOrder.filter((made) => wanted.has(made))
  const alongside = new Map<BatchFile, Promise<ExportBytes>>()
  try {
    for (const file of files) {
      if (madeAlongside.has(file)) {
        const making = fileBytes(file, content, progress, stop.signal)
        making.catch(() => {})
        alongside.set(file, making)
        continue
      }
      await writeFile(streams.get(file)!, fileBytes(file, content, progress, stop.signal), signal)
    }
    for (const [file, making] of alongside) await writeFile(streams.get(file)!, making, signal)
  } finally {
    signal.removeEventListener('abort', onAbort)
    stop.abort()
  }
  if (signal.aborted) throw cancelled()
}

// Writes the bytes once made; a failure other than a cancel is the file's.
async function writeFile(stream: ExportStream, making: Promise<ExportBytes>, signal: AbortSignal): Promise<void> {
  try {
    await stream.write(await making, signal)
  } catch (error) {
    throw isAbort(error) ? error : new FileFailure(stream.path, error)
  }
}

/**
 * Exports the entries in the chosen formats under the stem, reading them from `source`. Reports
 * its progress; a cancel through `signal` is heeded until the files are being put in place.
 * Never rejects: a failure comes back as the outcome.
 */
export async function runBatchExport(
  request: BatchRequest,
  source: BatchSource,
  progress: (progress: BatchProgress) => void,
  signal: AbortSignal,
): Promise<BatchOutcome> {
  const destinations = batchDestinations(request.stem, request.formats)
  const streams = new Map<BatchFile, ExportStream>()
  const dropAll = () => Promise.all([...streams.values()].map((stream) => stream.abort()))
  try {
    if (signal.aborted) throw cancelled()
    await writeAll(request, source, destinations, streams, progress, signal)
  } catch (error) {
    await dropAll()
    if (isAbort(error)) return { kind: 'cancelled' }
    if (error instanceof FileFailure) return { kind: 'failed', path: error.path, error: errorText(error.error), saved: [] }
    console.error('Batch export failed', error)
    return { kind: 'failed', path: null, error: errorText(error), saved: [] }
  }
  progress({ stage: 'saving', done: 0, total: destinations.length })
  const saved: string[] = []
  for (const { file, path } of destinations) {
    try {
      await streams.get(file)!.finish()
    } catch (error) {
      await dropAll()
      return { kind: 'failed', path, error: errorText(error), saved }
    }
    saved.push(path)
    progress({ stage: 'saving', done: saved.length, total: destinations.length })
  }
  return { kind: 'saved', paths: saved }
}
