// Writes a workbook's sheets, given as plain data, into the bytes of an .xlsx file with exceljs.
// Plain data so that the writing can happen in a worker; exceljs is loaded on first use.
import type { Worksheet } from 'exceljs'

export type SheetCell = string | number | null

export interface SheetColumn {
  title: string
  /** The figures' number format, such as "0.000"; absent for texts and counts. */
  numberFormat?: string
}

/** A fill and text colour for one cell, as ARGB hex ("FFC6EFCE"). */
export interface CellColours {
  fill: string
  font: string
  bold: boolean
}

export interface SheetContent {
  name: string
  columns: SheetColumn[]
  rows: SheetCell[][]
  /** Coloured cells: by row index (0 for the first row after the header), then column index. */
  colours: { row: number; column: number; colours: CellColours }[]
}

type ExcelModule = typeof import('exceljs')

// The bundled build hands the library over as the module's default; Node as its members.
async function loadExcel(): Promise<ExcelModule> {
  const loaded = (await import('exceljs')) as ExcelModule & { default?: ExcelModule }
  return loaded.default ?? loaded
}

// A bold, frozen, filterable header row, then one row per item from row 2 on; missing values
// leave their cells empty.
function fillSheet(sheet: Worksheet, content: SheetContent): void {
  sheet.columns = content.columns.map((column) => ({
    header: column.title,
    width: Math.max(10, column.title.length + 2),
    style: { numFmt: column.numberFormat },
  }))
  sheet.getRow(1).font = { bold: true }
  sheet.views = [{ state: 'frozen', ySplit: 1 }]
  sheet.autoFilter = { from: { row: 1, column: 1 }, to: { row: 1, column: content.columns.length } }
  for (const row of content.rows) sheet.addRow(row)
  for (const { row, column, colours } of content.colours) {
    const cell = sheet.getRow(row + 2).getCell(column + 1)
    cell.fill = { type: 'pattern', pattern: 'solid', fgColor: { argb: colours.fill } }
    cell.font = { bold: colours.bold, color: { argb: colours.font } }
  }
}

/** The .xlsx file's bytes, its sheets in the order given. */
export async function workbookBytes(sheets: readonly SheetContent[]): Promise<Uint8Array<ArrayBuffer>> {
  const excel = await loadExcel()
  const workbook = new excel.Workbook()
  workbook.creator = 'Traceloom'
  for (const content of sheets) fillSheet(workbook.addWorksheet(content.name), content)
  return new Uint8Array(await workbook.xlsx.writeBuffer())
}
