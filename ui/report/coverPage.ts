// The batch report's cover: the title, the date, how many traces and pairs passed and failed,
// and the summary table, one line per entry in the order given. A pair shows the averages of
// its two directions and the verdict of their joint analysis.
import type { ViewSettings } from '../rules/settings'
import { formatDistanceValue, formatFixed, MISSING } from '../rules/text'
import type { TableEntry, TraceTableRow } from '../rules/traceTable'
import { attenuationUnitLabel, convertAttenuation } from '../rules/units'
import type { PageContent, TableCell } from './batchPageModel'

export const COVER_TITLE = 'Cable report'

export interface VerdictCounts {
  passed: number
  failed: number
  /** Entries without a verdict: a trace that could not be judged, a pair not yet analysed. */
  unjudged: number
}

/** An entry's verdict; null when there is none. */
export function entryVerdict(entry: TableEntry): boolean | null {
  if (entry.kind === 'trace') return entry.row.pass
  return entry.analysis?.link.pass ?? null
}

export function verdictCounts(entries: readonly TableEntry[]): VerdictCounts {
  const counts: VerdictCounts = { passed: 0, failed: 0, unjudged: 0 }
  for (const entry of entries) {
    const verdict = entryVerdict(entry)
    if (verdict === true) counts.passed += 1
    else if (verdict === false) counts.failed += 1
    else counts.unjudged += 1
  }
  return counts
}

/** "12 passed, 2 failed", with ", 1 not judged" only when some entry has no verdict. */
export function verdictCountText(counts: VerdictCounts): string {
  const text = `${counts.passed} passed, ${counts.failed} failed`
  return counts.unjudged > 0 ? `${text}, ${counts.unjudged} not judged` : text
}

// The mean of the figures both directions have; the one figure when only one has it.
function averaged(a: number | null, b: number | null): number | null {
  if (a == null) return b
  if (b == null) return a
  return (a + b) / 2
}

interface SummaryFigures {
  files: string
  fibre: string | null
  wavelength: number | null
  length: number | null
  loss: number | null
  attenuation: number | null
  returnLoss: number | null
  events: number | null
}

function rowFigures(row: TraceTableRow): SummaryFigures {
  return {
    files: row.file_name,
    fibre: row.fibre_id,
    wavelength: row.wavelength_nm,
    length: row.fibre_length_m,
    loss: row.end_to_end_loss_db,
    attenuation: row.attenuation_db_per_km,
    returnLoss: row.optical_return_loss_db,
    events: row.error == null ? row.shown_events : null,
  }
}

function entryFigures(entry: TableEntry): SummaryFigures {
  if (entry.kind === 'trace') return rowFigures(entry.row)
  const a = rowFigures(entry.a)
  const b = rowFigures(entry.b)
  return {
    files: `${a.files} + ${b.files}`,
    fibre: a.fibre ?? b.fibre,
    wavelength: a.wavelength ?? b.wavelength,
    length: averaged(a.length, b.length),
    loss: averaged(a.loss, b.loss),
    attenuation: averaged(a.attenuation, b.attenuation),
    returnLoss: averaged(a.returnLoss, b.returnLoss),
    events: entry.analysis?.events.length ?? null,
  }
}

function summaryCells(settings: ViewSettings, entry: TableEntry): TableCell[] {
  const figures = entryFigures(entry)
  return [
    figures.files,
    figures.fibre ?? MISSING,
    figures.wavelength == null ? MISSING : String(figures.wavelength),
    formatDistanceValue(settings, figures.length),
    formatFixed(figures.loss, 3),
    formatFixed(figures.attenuation == null ? null : convertAttenuation(figures.attenuation, settings.distanceUnit), 3),
    formatFixed(figures.returnLoss, 2),
    figures.events == null ? MISSING : String(figures.events),
    { pass: entryVerdict(entry) },
  ]
}

export interface CoverInput {
  settings: ViewSettings
  byline: string
  /** The output date, as the report pages print it. */
  date: string
  entries: readonly TableEntry[]
}

export function coverPage({ settings, byline, date, entries }: CoverInput): PageContent {
  const unit = settings.distanceUnit
  return {
    header: { title: COVER_TITLE, byline, file: null, details: [] },
    sections: [
      { kind: 'fields', heading: null, rows: [[['Date', date], ['Result', verdictCountText(verdictCounts(entries))]]] },
      {
        kind: 'table',
        heading: 'Summary',
        columns: [
          { title: 'File', numeric: false, weight: 3 },
          { title: 'Fiber ID', numeric: false, weight: 0.8 },
          { title: 'Wavelength (nm)', numeric: true, weight: 0 },
          { title: `Length (${unit})`, numeric: true, weight: 0.2 },
          { title: 'Loss (dB)', numeric: true, weight: 0 },
          { title: `Atten. (${attenuationUnitLabel(unit)})`, numeric: true, weight: 0 },
          { title: 'ORL (dB)', numeric: true, weight: 0 },
          { title: 'Events', numeric: true, weight: 0 },
          { title: 'Result', numeric: false, weight: 0.2 },
        ],
        rows: entries.map((entry) => summaryCells(settings, entry)),
      },
    ],
  }
}
