// The batch as an Excel workbook, the form customers take figures in: a summary sheet, one row
// per entry with its verdict coloured, and an events sheet, one row per link event of every
// trace. The columns are the CSVs' own; figures are stored as numbers with the CSVs' decimals as
// their format, so a spreadsheet can sum and sort them. The file is written in a worker, or on
// the page when no worker can run.
import type { ViewSettings } from '../rules/settings'
import type { TableEntry } from '../rules/traceTable'
import {
  eventColumns,
  fileEvents,
  RESULT_TITLE,
  summaryColumns,
  summaryFigures,
  type RecordOf,
} from './batchCsv'
import type { CsvColumn } from './csv'
import type { BatchWorkbookReply, BatchWorkbookRequest } from './batchWorkbookMessages'
import { workbookBytes, type SheetContent } from './workbookWriter'
import { workerCall } from './workerCall'

export const SUMMARY_SHEET = 'Summary'
export const EVENTS_SHEET = 'Events'

/** The verdict cell's fill and text colours, as spreadsheets mark good and bad by default. */
export const VERDICT_COLOURS = {
  pass: { fill: 'FFC6EFCE', font: 'FF006100', bold: false },
  fail: { fill: 'FFFFC7CE', font: 'FF9C0006', bold: true },
} as const

function numberFormat(decimals: number | undefined): string | undefined {
  return decimals == null ? undefined : decimals === 0 ? '0' : `0.${'0'.repeat(decimals)}`
}

function sheet<Row>(name: string, columns: readonly CsvColumn<Row>[], rows: readonly Row[]): SheetContent {
  return {
    name,
    columns: columns.map((column) => ({ title: column.title, numberFormat: numberFormat(column.decimals) })),
    rows: rows.map((row) => columns.map((column) => column.value(row))),
    colours: [],
  }
}

/** The workbook's two sheets as plain data. */
export function batchSheets(settings: ViewSettings, entries: readonly TableEntry[], recordOf: RecordOf): SheetContent[] {
  const columns = summaryColumns(settings)
  const figures = summaryFigures(settings, entries)
  const summary = sheet(SUMMARY_SHEET, columns, figures)
  const resultColumn = columns.findIndex((column) => column.title === RESULT_TITLE)
  summary.colours = figures.flatMap((entry, row) =>
    entry.pass == null ? [] : [{ row, column: resultColumn, colours: VERDICT_COLOURS[entry.pass ? 'pass' : 'fail'] }],
  )
  return [summary, sheet(EVENTS_SHEET, eventColumns(settings), fileEvents(settings, entries, recordOf))]
}

async function writeInWorker(request: BatchWorkbookRequest): Promise<Uint8Array<ArrayBuffer>> {
  const worker = new Worker(new URL('./batchWorkbookWorker.ts', import.meta.url), { type: 'module' })
  const reply = await workerCall<BatchWorkbookReply>(worker, 'workbook', request)
  if (reply.kind !== 'written') throw new Error(reply.failure)
  return new Uint8Array(reply.bytes)
}

/** The workbook's bytes (an .xlsx file). */
export async function batchWorkbook(
  settings: ViewSettings,
  entries: readonly TableEntry[],
  recordOf: RecordOf,
): Promise<Uint8Array<ArrayBuffer>> {
  const sheets = batchSheets(settings, entries, recordOf)
  try {
    return await writeInWorker({ sheets })
  } catch (error) {
    console.warn('Workbook worker unavailable, writing the workbook on the page:', error)
    return workbookBytes(sheets)
  }
}
