// The key events of the single-file view (the "Link Events" table) and of the comparison, where
// the events of several traces are merged into rows by distance.
import type { KeyEvent, LastKeyEvent, SORFile } from '../rules/types'
import { useFilesStore } from '../store/files'
import {
  describeEventCode,
  eventDistanceMetres,
  eventDistances,
  formatDistanceValue,
  formatFixed,
  isLaunchEvent,
  keyEventValue,
  MISSING,
  visibleKeyEvents,
} from '../rules/format'

// Events of different traces this close (in metres, whatever the display unit) are one event.
export const compareTolerance = 10

export function showTraceDetails(): boolean {
  const files = useFilesStore()
  if (files.isComparing || files.currentFile == null) return false
  const record = files.files.get(files.currentFile)
  return (
    record != null &&
    record.key_events != null &&
    record.fixed_parameters != null &&
    record.general_parameters != null &&
    record.supplier_parameters != null
  )
}

export interface LinkEventCounts {
  shown: number
  hidden: number
}

// The end-of-link event is counted in neither figure: it is always shown.
export function linkEventCounts(record: SORFile): LinkEventCounts | null {
  if (record.key_events == null) return null
  const shown = visibleKeyEvents(record).length
  return { shown, hidden: record.key_events.key_events.length - shown }
}

export function linkEventCountsNote(counts: LinkEventCounts): string {
  const hidden = counts.hidden > 0 ? ` , ${counts.hidden} hidden by thresholds` : ''
  return `(${counts.shown} shown${hidden})`
}

export interface LinkEventRow {
  key: string
  distance: string
  type: string
  launch: boolean
  reflectance: string
  loss: string
}

function linkEventRow(record: SORFile, event: KeyEvent | LastKeyEvent, key: string, launch: boolean): LinkEventRow {
  return {
    key,
    distance: formatDistanceValue(eventDistanceMetres(record, event.event_propogation_time), 2),
    type: describeEventCode(event.event_code),
    launch,
    reflectance: formatFixed(keyEventValue(event.event_reflectance), 2),
    loss: formatFixed(keyEventValue(event.event_loss), 3),
  }
}

// The shown events in file order, then the end-of-link event whatever the thresholds.
export function linkEventRows(record: SORFile): LinkEventRow[] {
  if (record.key_events == null) return []
  const rows = visibleKeyEvents(record).map((event) =>
    linkEventRow(record, event, String(event.event_number), isLaunchEvent(record, event)),
  )
  rows.push(linkEventRow(record, record.key_events.last_key_event, 'end-of-link', false))
  return rows
}

export interface ComparedEvent {
  event_loss: number
  event_reflectance: number
}

export interface EventComparisonRow {
  distance_m: number
  perFile: Map<string, ComparedEvent | null>
}

export interface PlacedEvent {
  path: string
  distance_m: number
  event: ComparedEvent
}

// Each group is anchored at its first event, so no group spans more than the tolerance. A second
// event of one trace inside a group replaces the first in that trace's cell.
export function groupEventsByDistance(paths: readonly string[], items: readonly PlacedEvent[]): EventComparisonRow[] {
  const sorted = [...items].sort((a, b) => a.distance_m - b.distance_m)
  const rows: EventComparisonRow[] = []
  for (const item of sorted) {
    let group = rows.at(-1)
    if (group == null || Math.abs(item.distance_m - group.distance_m) > compareTolerance) {
      group = { distance_m: item.distance_m, perFile: new Map(paths.map((path) => [path, null])) }
      rows.push(group)
    }
    group.perFile.set(item.path, { event_loss: item.event.event_loss, event_reflectance: item.event.event_reflectance })
  }
  return rows
}

export function eventComparisonRows(): EventComparisonRow[] {
  const files = useFilesStore()
  const paths = [...files.selectedForCompare]
  const items = paths.flatMap((path) => {
    const record = files.files.get(path)
    if (record == null) return []
    return eventDistances(record).map(({ distance_m, event }) => ({ path, distance_m, event }))
  })
  return groupEventsByDistance(paths, items)
}

export function comparedEventText(event: ComparedEvent | null | undefined): string {
  if (event == null) return MISSING
  return `${formatFixed(keyEventValue(event.event_loss), 3)} / ${formatFixed(keyEventValue(event.event_reflectance), 2)}`
}
