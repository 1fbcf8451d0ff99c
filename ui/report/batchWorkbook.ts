// The batch as an Excel workbook, the form customers take figures in: a summary sheet, one row
// per entry with its verdict coloured, and an events sheet, one row per link event of every
// trace. The columns are the CSVs' own; figures are stored as numbers with the CSVs' decimals as
// their format, so a spreadsheet can sum and sort them. exceljs is loaded only when a workbook is
// made.
import type { TableEntry } from '../rules/traceTable'
import type { ViewSettings } from '../rules/settings'
import type { Worksheet } from 'exceljs'
import {
  eventColumns,
  fileEvents,
  RESULT_TITLE,
  summaryColumns,
  summaryFigures,
  type BatchColumn,
  type RecordOf,
} from './batchCsv'

export const SUMMARY_SHEET = 'Summary'
export const EVENTS_SHEET = 'Events'

/** The verdict cell's fill and text colours, as spreadsheets mark good and bad by default. */
export const VERDICT_COLOURS = {
  pass: { fill: 'FFC6EFCE', font: 'FF006100' },
  fail: { fill: 'FFFFC7CE', font: 'FF9C0006' },
} as const

type ExcelModule = typeof import('exceljs')

// The bundled build hands the library over as the module's default; Node as its members.
async function loadExcel(): Promise<ExcelModule> {
  const loaded = (await import('exceljs')) as ExcelModule & { default?: ExcelModule }
  return loaded.default ?? loaded
}

function numberFormat(decimals: number | undefined): string | undefined {
  return decimals == null ? undefined : decimals === 0 ? '0' : `0.${'0'.repeat(decimals)}`
}

// Fills a sheet with a bold, frozen, filterable header row, then one row per item from row 2 on;
// missing values leave their cells empty.
function fillSheet<Row>(sheet: Worksheet, columns: readonly BatchColumn<Row>[], rows: readonly Row[]): void {
  sheet.columns = columns.map((column) => ({
    header: column.title,
    width: Math.max(10, column.title.length + 2),
    style: { numFmt: numberFormat(column.decimals) },
  }))
  sheet.getRow(1).font = { bold: true }
  sheet.views = [{ state: 'frozen', ySplit: 1 }]
  sheet.autoFilter = { from: { row: 1, column: 1 }, to: { row: 1, column: columns.length } }
  for (const row of rows) {
    sheet.addRow(columns.map((column) => column.value(row) ?? null))
  }
}

/** The workbook's bytes (an .xlsx file). */
export async function batchWorkbook(
  settings: ViewSettings,
  entries: readonly TableEntry[],
  recordOf: RecordOf,
): Promise<Uint8Array<ArrayBuffer>> {
  const excel = await loadExcel()
  const workbook = new excel.Workbook()
  workbook.creator = 'Traceloom'

  const summary = workbook.addWorksheet(SUMMARY_SHEET)
  const columns = summaryColumns(settings)
  const figures = summaryFigures(settings, entries)
  fillSheet(summary, columns, figures)
  const resultColumn = columns.findIndex((column) => column.title === RESULT_TITLE) + 1
  figures.forEach((entry, index) => {
    if (entry.pass == null) return
    const colours = VERDICT_COLOURS[entry.pass ? 'pass' : 'fail']
    const cell = summary.getRow(index + 2).getCell(resultColumn)
    cell.fill = { type: 'pattern', pattern: 'solid', fgColor: { argb: colours.fill } }
    cell.font = { bold: !entry.pass, color: { argb: colours.font } }
  })

  fillSheet(workbook.addWorksheet(EVENTS_SHEET), eventColumns(settings), fileEvents(settings, entries, recordOf))
  return new Uint8Array(await workbook.xlsx.writeBuffer())
}
