// The batch workbook's sheets as plain data, the form customers take figures in: a summary sheet,
// one row per entry with its verdict coloured, an events sheet, one row per link event of every
// trace, and a sheet of the cords and limits every verdict was judged by. The columns are the
// CSVs' own; figures are stored as numbers with the CSVs' decimals as their format, so a
// spreadsheet can sum and sort them. Worked out where the workbook is written: in its worker, or
// on the page when no worker can run.
import type { ViewSettings } from '../rules/settings'
import { attenuationUnitLabel, convertAttenuation, convertDistance } from '../rules/units'
import type { JudgingSettings } from '../rules/verdict'
import { eventColumns, RESULT_TITLE, summaryColumns, type FileEvent, type SummaryLine } from './batchCsv'
import type { CsvColumn } from './csv'
import { CUSTOM_LIMITS } from './verdictBlock'
import { workbookBytes, type SheetCell, type SheetContent } from './workbookWriter'

export const SUMMARY_SHEET = 'Summary'
export const EVENTS_SHEET = 'Events'
export const LIMITS_SHEET = 'Limits'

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

// The cords in the display unit and the limits, a link limit that is off written as "off".
function limitsSheet(settings: Pick<ViewSettings, 'distanceUnit'>, judging: JudgingSettings): SheetContent {
  const unit = settings.distanceUnit
  const { limits } = judging
  const linkLimit = (value: number | null): SheetCell => value ?? 'off'
  const rows: [string, SheetCell][] = [
    ['Limit set', judging.limitsName ?? CUSTOM_LIMITS],
    [`Launch cord (${unit})`, convertDistance(judging.launchCordM, unit) ?? null],
    [`Receive cord (${unit})`, convertDistance(judging.receiveCordM, unit) ?? null],
    ['Splice loss limit (dB)', limits.maxNonReflectiveLossDb],
    ['Connector loss limit (dB)', limits.maxReflectiveLossDb],
    ['Reflectance limit (dB)', limits.maxReflectanceDb],
    ['Link loss limit (dB)', linkLimit(limits.maxLinkLossDb)],
    [
      `Attenuation limit (${attenuationUnitLabel(unit)})`,
      linkLimit(limits.maxAttenuationDbPerKm == null ? null : convertAttenuation(limits.maxAttenuationDbPerKm, unit)),
    ],
  ]
  return { name: LIMITS_SHEET, columns: [{ title: 'Setting' }, { title: 'Value' }], rows, colours: [] }
}

/**
 * The workbook's three sheets as plain data: a line per entry with its verdict, a line per event,
 * and the cords and limits.
 */
export function batchSheets(
  settings: Pick<ViewSettings, 'distanceUnit'>,
  judging: JudgingSettings,
  lines: readonly SummaryLine[],
  events: readonly FileEvent[],
): SheetContent[] {
  const columns = summaryColumns(settings)
  const summary = sheet(SUMMARY_SHEET, columns, lines)
  const resultColumn = columns.findIndex((column) => column.title === RESULT_TITLE)
  summary.colours = lines.flatMap((line, row) => {
    const verdict = line.judged?.verdict
    return verdict == null ? [] : [{ row, column: resultColumn, colours: VERDICT_COLOURS[verdict] }]
  })
  return [summary, sheet(EVENTS_SHEET, eventColumns(settings), events), limitsSheet(settings, judging)]
}

/** What the workbook is made from: the summary's lines and every trace's events, with the unit and the judging. */
export interface WorkbookInput {
  settings: Pick<ViewSettings, 'distanceUnit'>
  judging: JudgingSettings
  lines: readonly SummaryLine[]
  events: readonly FileEvent[]
}

/** The workbook's bytes (an .xlsx file). */
export function workbookFile({ settings, judging, lines, events }: WorkbookInput): Promise<Uint8Array<ArrayBuffer>> {
  return workbookBytes(batchSheets(settings, judging, lines, events))
}
