// The batch as an Excel workbook, the form customers take figures in: a summary sheet, one row
// per entry with its verdict coloured, and an events sheet, one row per link event of every
// trace. The columns are the CSVs' own; figures are stored as numbers with the CSVs' decimals as
// their format, so a spreadsheet can sum and sort them. The file is written in a worker, or on
// the page when no worker can run.
import type { ViewSettings } from '../rules/settings'
import type { EntryFigures } from '../rules/traceTableView'
import { eventColumns, RESULT_TITLE, summaryColumns, type FileEvent } from './batchCsv'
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

/** The workbook's two sheets as plain data: a line per entry's figures, a line per event. */
export function batchSheets(
  settings: Pick<ViewSettings, 'distanceUnit'>,
  figures: readonly EntryFigures[],
  events: readonly FileEvent[],
): SheetContent[] {
  const columns = summaryColumns(settings)
  const summary = sheet(SUMMARY_SHEET, columns, figures)
  const resultColumn = columns.findIndex((column) => column.title === RESULT_TITLE)
  summary.colours = figures.flatMap((entry, row) =>
    entry.pass == null ? [] : [{ row, column: resultColumn, colours: VERDICT_COLOURS[entry.pass ? 'pass' : 'fail'] }],
  )
  return [summary, sheet(EVENTS_SHEET, eventColumns(settings), events)]
}

async function writeInWorker(request: BatchWorkbookRequest): Promise<Uint8Array<ArrayBuffer>> {
  const worker = new Worker(new URL('./batchWorkbookWorker.ts', import.meta.url), { type: 'module' })
  const reply = await workerCall<BatchWorkbookReply>(worker, 'workbook', request)
  if (reply.kind !== 'written') throw new Error(reply.failure)
  return new Uint8Array(reply.bytes)
}

/** The workbook's bytes (an .xlsx file). */
export async function batchWorkbook(
  settings: Pick<ViewSettings, 'distanceUnit'>,
  figures: readonly EntryFigures[],
  events: readonly FileEvent[],
): Promise<Uint8Array<ArrayBuffer>> {
  const sheets = batchSheets(settings, figures, events)
  try {
    return await writeInWorker({ sheets })
  } catch (error) {
    console.warn('Workbook worker unavailable, writing the workbook on the page:', error)
    return workbookBytes(sheets)
  }
}
