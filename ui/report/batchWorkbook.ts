// The batch as an Excel workbook (see batchSheets.ts), written in a worker, or on the page when
// no worker can run. The page hands over the summary's lines and the events; the sheets are
// worked out where the file is written.
import { cancelled, isAbort } from '../bridge'
import type { ViewSettings } from '../rules/settings'
import type { JudgingSettings } from '../rules/verdict'
import type { FileEvent, SummaryLine } from './batchCsv'
import { workbookFile, type WorkbookInput } from './batchSheets'
import type { BatchWorkbookReply } from './batchWorkbookMessages'
import { workerCall } from './workerCall'

async function writeInWorker(request: WorkbookInput, signal: AbortSignal): Promise<Uint8Array<ArrayBuffer>> {
  const worker = new Worker(new URL('./batchWorkbookWorker.ts', import.meta.url), { type: 'module' })
  const reply = await workerCall<BatchWorkbookReply>(worker, 'workbook', request, [], signal)
  if (reply.kind !== 'written') throw new Error(reply.failure)
  return new Uint8Array(reply.bytes)
}

/** The workbook's bytes (an .xlsx file); rejects with an `AbortError` at once when `signal` aborts. */
export async function batchWorkbook(
  settings: Pick<ViewSettings, 'distanceUnit'>,
  judging: JudgingSettings,
  lines: readonly SummaryLine[],
  events: readonly FileEvent[],
  signal: AbortSignal,
): Promise<Uint8Array<ArrayBuffer>> {
  // The unit alone: the rest of the settings is not needed, and holds a map of every trace.
  const input: WorkbookInput = { settings: { distanceUnit: settings.distanceUnit }, judging, lines, events }
  try {
    return await writeInWorker(input, signal)
  } catch (error) {
    if (isAbort(error)) throw error
    console.warn('Workbook worker unavailable, writing the workbook on the page:', error)
  }
  if (signal.aborted) throw cancelled()
  return workbookFile(input)
}
