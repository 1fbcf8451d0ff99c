// The rows of the report's tables as display texts: cursors, sections and link events of the
// current file. Figures with a fixed number of decimals are plain; distances follow the
// grouping setting.
import type { CursorRow, SectionRow } from '../rules/cursors'
import {
  cursorColour,
  describeEventCode,
  eventDistanceMetres,
  formatAttenuation,
  formatDistance,
  formatDistanceValue,
  formatFixed,
  isLaunchEvent,
  keyEventSlope,
  keyEventValue,
  visibleKeyEvents,
} from '../rules/format'
import { useFilesStore } from '../store/files'
import type { KeyEvent, LastKeyEvent, SORFile } from '../rules/types'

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
export function reportCursorRows(rows: readonly CursorRow[], path: string): ReportCursorRow[] {
  return rows.map((row) => ({
    ...labelText(row.label),
    distance: formatDistance(row.distance_m),
    level: formatFixed(row.dbByFile.get(path), 2),
  }))
}

export function reportSectionRows(sections: readonly SectionRow[], path: string): ReportSectionRow[] {
  return sections.map((section, index) => {
    const figures = section.perFile.get(path)
    return {
      key: index,
      from: labelText(section.from.label),
      to: labelText(section.to.label),
      length: formatDistance(section.dX_km * 1000),
      levelChange: `${formatFixed(figures?.dY, 2)} dB`,
      slope: formatAttenuation(figures?.slope),
    }
  })
}

function eventRow(record: SORFile, event: KeyEvent | LastKeyEvent, key: string, type: string, slope: string): ReportEventRow {
  return {
    key,
    number: event.event_number,
    distance: formatDistanceValue(eventDistanceMetres(record, event.event_propogation_time), 2),
    type,
    loss: formatFixed(keyEventValue(event.event_loss), 3),
    reflectance: formatFixed(keyEventValue(event.event_reflectance), 2),
    slope,
  }
}

// The events that pass the thresholds, then the last key event, which has no slope and never
// the launch mark. Empty for a record without key events.
export function reportEventRows(record: SORFile): ReportEventRow[] {
  const keyEvents = record.key_events
  if (keyEvents == null) return []
  const unit = useFilesStore().distanceUnit
  const rows = visibleKeyEvents(record).map((event, index) => {
    const type = describeEventCode(event.event_code) + (isLaunchEvent(record, event) ? ' (launch)' : '')
    const slope = formatFixed(keyEventSlope(event, unit), 3)
    return eventRow(record, event, `event-${index}`, type, slope)
  })
  const last = keyEvents.last_key_event
  rows.push(eventRow(record, last, 'last', describeEventCode(last.event_code), ''))
  return rows
}
