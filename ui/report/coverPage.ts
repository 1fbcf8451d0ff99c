// The batch report's cover: the title, the date, how many traces and pairs passed and failed,
// the cords and limits they were judged by, and the summary table, one line per entry in the
// order given, with the figures the traces table shows (a pair's from the analysis of its two
// directions) and the native judge's verdict.
import type { ViewSettings } from '../rules/settings'
import type { JudgingSettings, VerdictWord } from '../rules/verdict'
import { tableColumns, type ColumnId, type EntryFigures, type TableColumn } from '../rules/traceTableView'
import { attenuationUnitLabel } from '../rules/units'
import type { PageContent, TableCell } from './batchPageModel'
import { cordsText, limitsText, type NamedJudgedLink } from './verdictBlock'

export const COVER_TITLE = 'Cable report'

export interface VerdictCounts {
  passed: number
  failed: number
  /** Entries without a verdict: a trace that could not be judged, a pair not yet analysed. */
  unjudged: number
}

export function verdictCounts(verdicts: readonly (VerdictWord | null)[]): VerdictCounts {
  const counts: VerdictCounts = { passed: 0, failed: 0, unjudged: 0 }
  for (const verdict of verdicts) {
    if (verdict === 'pass') counts.passed += 1
    else if (verdict === 'fail') counts.failed += 1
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
function summaryCells(columns: readonly TableColumn[], figures: EntryFigures, verdict: VerdictWord | null): TableCell[] {
  return [...columns.map((column) => column.text(figures)), { verdict }]
}

export interface CoverInput {
  settings: ViewSettings
  /** The cords and limits every entry was judged by. */
  judging: JudgingSettings
  byline: string
  /** The output date, as the report pages print it. */
  date: string
  /** Each entry's figures, as the traces table has worked them out, in the order given. */
  figures: readonly EntryFigures[]
  /** Each entry's verdict as the native judge gave it, in the same order; null for none yet. */
  judged: readonly (NamedJudgedLink | null)[]
}

export function coverPage({ settings, judging, byline, date, figures, judged }: CoverInput): PageContent {
  const unit = settings.distanceUnit
  const verdicts = figures.map((_, index) => judged[index]?.verdict ?? null)
  const tableTexts = tableColumns(settings)
  const columns = COVER_COLUMNS.map((id) => tableTexts.find((column) => column.id === id)!)
  return {
    header: { title: COVER_TITLE, byline, file: null, details: [] },
    sections: [
      {
        kind: 'fields',
        heading: null,
        rows: [
          [['Date', date], ['Result', verdictCountText(verdictCounts(verdicts))]],
          [['Limits', limitsText(settings, judging)]],
          [['Cords', cordsText(settings, judging)]],
        ],
      },
      {
        kind: 'table',
        heading: 'Summary',
        columns: [
          // A long file name, or a pair's two, goes on over further lines rather than being cut.
          { title: 'File', numeric: false, weight: 3, wraps: true },
          { title: 'Fiber ID', numeric: false, weight: 0.8 },
          { title: 'Wavelength (nm)', numeric: true, weight: 0 },
          { title: `Length (${unit})`, numeric: true, weight: 0.2 },
          { title: 'Loss (dB)', numeric: true, weight: 0 },
          { title: `Atten. (${attenuationUnitLabel(unit)})`, numeric: true, weight: 0 },
          { title: 'ORL (dB)', numeric: true, weight: 0 },
          { title: 'Events', numeric: true, weight: 0 },
          { title: 'Result', numeric: false, weight: 0.2 },
        ],
        rows: figures.map((entry, index) => summaryCells(columns, entry, verdicts[index])),
      },
    ],
  }
}
