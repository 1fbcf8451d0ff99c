// The batch's two tables, as columns over plain rows, and their CSV texts: the summary, one row
// per entry with the traces table's figures and verdict, and the link events of every trace with
// its file first. The workbook writes the same columns as numbers, so both say the same.
//
// The summary's figures are the table's own, as its store has worked them out (a pair's from the
// analysis of both directions); a pair's two traces both give their own events to the events table.
import { linkEvents, type LinkEvent } from '../rules/linkEvents'
import type { ViewSettings } from '../rules/settings'
import { entryRows, type TableEntry } from '../rules/traceTable'
import type { EntryFigures } from '../rules/traceTableView'
import type { SORFile } from '../rules/types'
import { attenuationUnitLabel, convertAttenuation, convertDistance } from '../rules/units'
import { linkEventColumns, tableCsv, type CellValue, type CsvColumn } from './csv'

export function verdictText(pass: boolean | null): string | null {
  return pass == null ? null : pass ? 'pass' : 'fail'
}

export const RESULT_TITLE = 'Result'

// One width as a number; a pair's two, when they differ, as the table writes them.
function pulseWidths(widths: readonly number[]): CellValue {
  return widths.length <= 1 ? (widths[0] ?? null) : widths.join(' / ')
}

/** The summary's columns; distances and attenuations in the display unit. */
export function summaryColumns(settings: Pick<ViewSettings, 'distanceUnit'>): CsvColumn<EntryFigures>[] {
  const unit = settings.distanceUnit
  return [
    { title: 'File', value: (row) => row.files },
    { title: 'Fiber ID', value: (row) => row.fibreId },
    { title: 'Cable ID', value: (row) => row.cableId },
    { title: 'Wavelength (nm)', value: (row) => row.wavelengthNm },
    { title: 'Pulse width (ns)', value: (row) => pulseWidths(row.pulseWidthsNs) },
    { title: `Length (${unit})`, value: (row) => (row.lengthM == null ? null : (convertDistance(row.lengthM, unit) ?? null)), decimals: 3 },
    { title: 'Loss (dB)', value: (row) => row.lossDb, decimals: 3 },
    {
      title: `Attenuation (${attenuationUnitLabel(unit)})`,
      value: (row) => (row.attenuationDbPerKm == null ? null : convertAttenuation(row.attenuationDbPerKm, unit)),
      decimals: 3,
    },
    { title: 'ORL (dB)', value: (row) => row.returnLossDb, decimals: 2 },
    { title: 'Events', value: (row) => row.events },
    { title: 'Worst non-reflective loss (dB)', value: (row) => row.worstNonReflectiveLossDb, decimals: 3 },
    { title: 'Worst reflective loss (dB)', value: (row) => row.worstReflectiveLossDb, decimals: 3 },
    { title: 'Worst reflectance (dB)', value: (row) => row.worstReflectanceDb, decimals: 2 },
    { title: RESULT_TITLE, value: (row) => verdictText(row.pass) },
    { title: 'Error', value: (row) => row.error },
  ]
}

/** One link event of one trace. */
export interface FileEvent {
  file: string
  event: LinkEvent
}

/** Where the batch finds each trace's record; null for one that could not be read. */
export type RecordOf = (path: string) => SORFile | null

/** The shown link events of every trace, entry by entry, a pair's A before its B. */
export function fileEvents(settings: ViewSettings, entries: readonly TableEntry[], recordOf: RecordOf): FileEvent[] {
  return entries.flatMap(entryRows).flatMap((row) => {
    const record = row.error == null ? recordOf(row.path) : null
    return record == null ? [] : linkEvents(settings, record).map((event) => ({ file: row.file_name, event }))
  })
}

/** The single trace's events CSV columns, after the file. */
export function eventColumns(settings: Pick<ViewSettings, 'distanceUnit'>): CsvColumn<FileEvent>[] {
  return [
    { title: 'File', value: (row) => row.file },
    ...linkEventColumns(settings).map((column) => ({ ...column, value: (row: FileEvent) => column.value(row.event) })),
  ]
}

/** One line per entry's figures, in the order given. */
export function summaryCsv(settings: Pick<ViewSettings, 'distanceUnit'>, figures: readonly EntryFigures[]): string {
  return tableCsv(summaryColumns(settings), figures)
}

export function batchEventsCsv(settings: Pick<ViewSettings, 'distanceUnit'>, events: readonly FileEvent[]): string {
  return tableCsv(eventColumns(settings), events)
}
