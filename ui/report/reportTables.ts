// The rows of the report's tables as display texts: cursors and sections of the current file, and
// the words the report gives a link event's type and the events it skips (its rows are the
// window's own link-event rows).
// Figures with a fixed number of decimals are plain; distances follow the grouping setting.
import type { CursorRow, SectionRow } from '../rules/cursors'
import type { LinkEventRow } from '../rules/linkEventRows'
import type { ViewSettings } from '../rules/settings'
import { formatAttenuation, formatDistance, formatFixed } from '../rules/text'
import { cursorColour } from '../rules/traces'

export interface LabelText {
  label: string
  colour: string
}

export interface ReportCursorRow extends LabelText {
  distance: string
  level: string
}

export interface ReportSectionRow {
  key: number
  from: LabelText
  to: LabelText
  length: string
  levelChange: string
  slope: string
}

function labelText(label: string): LabelText {
  return { label, colour: cursorColour(label) }
}

// `path` is the report's file: while comparing other files it may have no level in the rows.
export function reportCursorRows(settings: ViewSettings, rows: readonly CursorRow[], path: string): ReportCursorRow[] {
  return rows.map((row) => ({
    ...labelText(row.label),
    distance: formatDistance(settings, row.distance_m),
    level: formatFixed(row.dbByFile.get(path), 2),
  }))
}

export function reportSectionRows(settings: ViewSettings, sections: readonly SectionRow[], path: string): ReportSectionRow[] {
  return sections.map((section, index) => {
    const figures = section.perFile.get(path)
    return {
      key: index,
      from: labelText(section.from.label),
      to: labelText(section.to.label),
      length: formatDistance(settings, section.dX_km * 1000),
      levelChange: `${formatFixed(figures?.dY, 2)} dB`,
      slope: formatAttenuation(settings, figures?.slope),
    }
  })
}

/**
 * The line under the report's event table naming the events it skips, so that a number missing
 * from its first column is not taken for a lost event; null when nothing is hidden.
 */
export function hiddenEventsNote(numbers: readonly number[]): string | null {
  if (numbers.length === 0) return null
  if (numbers.length === 1) return `Event ${numbers[0]} is hidden by the display thresholds.`
  return `Events ${numbers.join(', ')} are hidden by the display thresholds.`
}

// On paper the launch event is marked in its type's words, where the window shows a badge.
export function reportEventType(row: Pick<LinkEventRow, 'type' | 'launch'>): string {
  return row.launch ? `${row.type} (launch)` : row.type
}
