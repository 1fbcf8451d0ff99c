// The rows of the report's tables as display texts: cursors, sections and link events of the
// current file. Figures with a fixed number of decimals are plain; distances follow the
// grouping setting.
import type { CursorRow, SectionRow } from '../rules/cursors'
import { linkEvents } from '../rules/linkEvents'
import type { ViewSettings } from '../rules/settings'
import { formatAttenuation, formatDistance, formatDistanceValue, formatFixed } from '../rules/text'
import { cursorColour } from '../rules/traces'
import type { SORFile } from '../rules/types'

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

export interface ReportEventRow {
  key: string
  number: number
  distance: string
  type: string
  loss: string
  reflectance: string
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

// The events that pass the thresholds, then the last key event, which has no slope and never
// the launch mark. Empty for a record without key events.
export function reportEventRows(settings: ViewSettings, record: SORFile): ReportEventRow[] {
  return linkEvents(settings, record).map((event, index) => ({
    key: event.last ? 'last' : `event-${index}`,
    number: event.number,
    distance: formatDistanceValue(settings, event.distance_m, 2),
    type: event.type + (event.launch ? ' (launch)' : ''),
    loss: formatFixed(event.loss, 3),
    reflectance: formatFixed(event.reflectance, 2),
    slope: event.last ? '' : formatFixed(event.slope, 3),
  }))
}
