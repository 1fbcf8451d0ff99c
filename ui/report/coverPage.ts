// The batch report's cover: the title, the date, how many traces and pairs passed and failed,
// and the summary table, one line per entry in the order given, with the figures the traces table
// shows (a pair's from the analysis of its two directions).
import type { ViewSettings } from '../rules/settings'
import { tableColumns, type ColumnId, type EntryFigures, type TableColumn } from '../rules/traceTableView'
import { attenuationUnitLabel } from '../rules/units'
import type { PageContent, TableCell } from './batchPageModel'

export const COVER_TITLE = 'Cable report'

export interface VerdictCounts {
  passed: number
  failed: number
  /** Entries without a verdict: a trace that could not be judged, a pair not yet analysed. */
  unjudged: number
}

export function verdictCounts(figures: readonly Pick<EntryFigures, 'pass'>[]): VerdictCounts {
  const counts: VerdictCounts = { passed: 0, failed: 0, unjudged: 0 }
  for (const { pass: verdict } of figures) {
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

/** The traces table's columns the cover repeats, in its order; the verdict follows them. */
const COVER_COLUMNS: readonly ColumnId[] = ['file', 'fibre', 'wavelength', 'length', 'loss', 'attenuation', 'returnLoss', 'events']

// The texts the traces table shows for the entry, so that the cover and the table agree.
function summaryCells(columns: readonly TableColumn[], figures: EntryFigures): TableCell[] {
  return [...columns.map((column) => column.text(figures)), { pass: figures.pass }]
}

export interface CoverInput {
  settings: ViewSettings
  byline: string
  /** The output date, as the report pages print it. */
  date: string
  /** Each entry's figures, as the traces table has worked them out, in the order given. */
  figures: readonly EntryFigures[]
}

export function coverPage({ settings, byline, date, figures }: CoverInput): PageContent {
  const unit = settings.distanceUnit
  const tableTexts = tableColumns(settings)
  const columns = COVER_COLUMNS.map((id) => tableTexts.find((column) => column.id === id)!)
  return {
    header: { title: COVER_TITLE, byline, file: null, details: [] },
    sections: [
      { kind: 'fields', heading: null, rows: [[['Date', date], ['Result', verdictCountText(verdictCounts(figures))]]] },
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
        rows: figures.map((entry) => summaryCells(columns, entry)),
      },
    ],
  }
}
