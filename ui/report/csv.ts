// The link-event table as CSV: a header row, one line per shown event, then the last key event.
// Its columns, and the CSV text of any columns over plain rows, serve the batch's tables too.
import { linkEvents, type LinkEvent, type LinkEventSettings } from '../rules/linkEvents'
import type { SORFile } from '../rules/types'
import { attenuationUnitLabel, convertDistance } from '../rules/units'

export type CsvField = string | number | null | undefined

// Plain decimals for the table: a point, never a grouping mark; no value for a missing or
// non-finite number.
export function plainFixed(value: number | null | undefined, decimals: number): string | null {
  return value != null && Number.isFinite(value) ? value.toFixed(decimals) : null
}

// As it stands, unless it holds a comma, a double quote, CR or LF: then in double quotes, each
// quote doubled (RFC 4180), as the native CSV writer quotes.
export function csvField(value: CsvField): string {
  if (value == null) return ''
  const text = String(value)
  return /[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text
}

export function csvLine(fields: CsvField[]): string {
  return fields.map(csvField).join(',')
}

export type CellValue = string | number | null

export interface CsvColumn<Row> {
  title: string
  value(row: Row): CellValue
  /** Decimals of a figure; absent for texts and counts. */
  decimals?: number
}

function csvValue(value: CellValue, decimals: number | undefined): CsvField {
  if (typeof value !== 'number') return value
  return decimals == null ? (Number.isFinite(value) ? String(value) : null) : plainFixed(value, decimals)
}

/** One row's line, without its line feed. */
export function csvRow<Row>(columns: readonly CsvColumn<Row>[], row: Row): string {
  return csvLine(columns.map((column) => csvValue(column.value(row), column.decimals)))
}

/** The header line, then the rows' lines, each ending in a line feed. */
export function csvText<Row>(columns: readonly CsvColumn<Row>[], rowLines: readonly string[]): string {
  return [csvLine(columns.map((column) => column.title)), ...rowLines].join('\n') + '\n'
}

/** A header line, then a line per row, each ending in a line feed. */
export function tableCsv<Row>(columns: readonly CsvColumn<Row>[], rows: readonly Row[]): string {
  return csvText(columns, rows.map((row) => csvRow(columns, row)))
}

/** The link events' columns, distances in the display unit; the last key event has no slope. */
export function linkEventColumns(settings: Pick<LinkEventSettings, 'distanceUnit'>): CsvColumn<LinkEvent>[] {
  const unit = settings.distanceUnit
  return [
    { title: 'Event#', value: (event) => event.number },
    { title: `Distance (${unit})`, value: (event) => convertDistance(event.distance_m, unit) ?? null, decimals: 3 },
    { title: 'Type', value: (event) => event.type },
    { title: 'Loss (dB)', value: (event) => event.loss, decimals: 3 },
    { title: 'Reflectance (dB)', value: (event) => event.reflectance, decimals: 2 },
    { title: `Slope (${attenuationUnitLabel(unit)})`, value: (event) => (event.last ? null : event.slope), decimals: 3 },
  ]
}

// The whole CSV text, ending in a line feed; null for a record without key events.
export function eventsCsv(settings: LinkEventSettings, record: SORFile): string | null {
  const events = linkEvents(settings, record)
  return events.length === 0 ? null : tableCsv(linkEventColumns(settings), events)
}
