// The batch's two tables, as columns over plain rows, and their CSV texts: the summary, one row
// per entry with the traces table's figures, the verdict, its reasons and the judged link, and the
// link events of every trace with its file first. The workbook writes the same columns as
// numbers, so both say the same.
//
// The summary's figures are the table's own, as its store has worked them out (a pair's from the
// analysis of both directions); its verdict, reasons and link are the native judge's (a pair's
// from the same analysis). A pair's two traces both give their own events to the events table.
import { linkEvents, type LinkEvent } from '../rules/linkEvents'
import type { ViewSettings } from '../rules/settings'
import { entryRows, type TableEntry, type TraceTableRow } from '../rules/traceTable'
import type { EntryFigures } from '../rules/traceTableView'
import type { SORFile } from '../rules/types'
import { attenuationUnitLabel, convertAttenuation, convertDistance } from '../rules/units'
import { verdictText } from '../rules/verdict'
import { mapInSlices } from './batchSlices'
import { csvRow, csvText, linkEventColumns, type CellValue, type CsvColumn } from './csv'
import type { NamedJudgedLink } from './verdictBlock'

export const RESULT_TITLE = 'Result'

/** One line of the summary: the entry's figures and the judge's verdict on it (null for none yet). */
export interface SummaryLine extends EntryFigures {
  judged: NamedJudgedLink | null
}

/** The summary's lines from the entries' figures and verdicts, both in the entries' order. */
export function summaryLines(figures: readonly EntryFigures[], judged: readonly (NamedJudgedLink | null)[]): SummaryLine[] {
  return figures.map((entry, index) => ({ ...entry, judged: judged[index] ?? null }))
}

// Every reason's own text, in the judge's order; nothing for an entry without reasons.
function reasonsText(judged: NamedJudgedLink | null): string | null {
  if (judged == null || judged.reasons.length === 0) return null
  return judged.reasons.map((reason) => reason.text).join('; ')
}

function distanceIn(unit: string, metres: number | null | undefined): number | null {
  return metres == null ? null : (convertDistance(metres, unit) ?? null)
}

function attenuationIn(unit: string, dbPerKm: number | null | undefined): number | null {
  return dbPerKm == null ? null : convertAttenuation(dbPerKm, unit)
}

// One width as a number; a pair's two, when they differ, as the table writes them.
function pulseWidths(widths: readonly number[]): CellValue {
  return widths.length <= 1 ? (widths[0] ?? null) : widths.join(' / ')
}

/** The summary's columns; distances and attenuations in the display unit. */
export function summaryColumns(settings: Pick<ViewSettings, 'distanceUnit'>): CsvColumn<SummaryLine>[] {
  const unit = settings.distanceUnit
  const slopeUnit = attenuationUnitLabel(unit)
  return [
    { title: 'File', value: (row) => row.files },
    { title: 'Fiber ID', value: (row) => row.fibreId },
    { title: 'Cable ID', value: (row) => row.cableId },
    { title: 'Wavelength (nm)', value: (row) => row.wavelengthNm },
    { title: 'Pulse width (ns)', value: (row) => pulseWidths(row.pulseWidthsNs) },
    { title: `Length (${unit})`, value: (row) => distanceIn(unit, row.lengthM), decimals: 3 },
    { title: 'Loss (dB)', value: (row) => row.lossDb, decimals: 3 },
    { title: `Attenuation (${slopeUnit})`, value: (row) => attenuationIn(unit, row.attenuationDbPerKm), decimals: 3 },
    { title: 'ORL (dB)', value: (row) => row.returnLossDb, decimals: 2 },
    { title: 'Events', value: (row) => row.events },
    { title: 'Worst non-reflective loss (dB)', value: (row) => row.worstNonReflectiveLossDb, decimals: 3 },
    { title: 'Worst reflective loss (dB)', value: (row) => row.worstReflectiveLossDb, decimals: 3 },
    { title: 'Worst reflectance (dB)', value: (row) => row.worstReflectanceDb, decimals: 2 },
    { title: RESULT_TITLE, value: (row) => (row.judged?.verdict == null ? null : verdictText(row.judged.verdict)) },
    { title: 'Error', value: (row) => row.error },
    { title: 'Reasons', value: (row) => reasonsText(row.judged) },
    { title: `Link start (${unit})`, value: (row) => distanceIn(unit, row.judged?.link_start_m), decimals: 3 },
    { title: `Link end (${unit})`, value: (row) => distanceIn(unit, row.judged?.link_end_m), decimals: 3 },
    { title: `Link length (${unit})`, value: (row) => distanceIn(unit, row.judged?.link_length_m), decimals: 3 },
    { title: 'Link loss (dB)', value: (row) => row.judged?.link_loss_db ?? null, decimals: 3 },
    { title: `Link attenuation (${slopeUnit})`, value: (row) => attenuationIn(unit, row.judged?.link_attenuation_db_per_km), decimals: 3 },
  ]
}

/** One link event of one trace. */
export interface FileEvent {
  file: string
  event: LinkEvent
}

/** Where the batch finds each trace's record; null for one that could not be read. */
export type RecordOf = (path: string) => SORFile | null

/**
 * The shown link events of every trace, entry by entry, a pair's A before its B, worked out a
 * slice of entries at a time; rejects with an `AbortError` once `signal` aborts.
 */
export async function fileEvents(
  settings: ViewSettings,
  entries: readonly TableEntry[],
  recordOf: RecordOf,
  signal: AbortSignal,
): Promise<FileEvent[]> {
  const traceEvents = (row: TraceTableRow): FileEvent[] => {
    const record = row.error == null ? recordOf(row.path) : null
    return record == null ? [] : linkEvents(settings, record).map((event) => ({ file: row.file_name, event }))
  }
  return (await mapInSlices(entries, (entry) => entryRows(entry).flatMap(traceEvents), signal)).flat()
}

/** The single trace's events CSV columns, after the file. */
export function eventColumns(settings: Pick<ViewSettings, 'distanceUnit'>): CsvColumn<FileEvent>[] {
  return [
    { title: 'File', value: (row) => row.file },
    ...linkEventColumns(settings).map((column) => ({ ...column, value: (row: FileEvent) => column.value(row.event) })),
  ]
}

// The text of the columns over the rows, its lines worked out a slice at a time.
async function slicedCsv<Row>(columns: readonly CsvColumn<Row>[], rows: readonly Row[], signal: AbortSignal): Promise<string> {
  return csvText(columns, await mapInSlices(rows, (row) => csvRow(columns, row), signal))
}

/** One line per entry, in the order given; rejects with an `AbortError` once `signal` aborts. */
export function summaryCsv(settings: Pick<ViewSettings, 'distanceUnit'>, lines: readonly SummaryLine[], signal: AbortSignal): Promise<string> {
  return slicedCsv(summaryColumns(settings), lines, signal)
}

/** One line per event, in the order given; rejects with an `AbortError` once `signal` aborts. */
export function batchEventsCsv(settings: Pick<ViewSettings, 'distanceUnit'>, events: readonly FileEvent[], signal: AbortSignal): Promise<string> {
  return slicedCsv(eventColumns(settings), events, signal)
}
