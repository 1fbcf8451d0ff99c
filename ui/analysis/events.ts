// The key events of the single-file view (the "Link Events" table's count of what it shows; its
// rows are the link-event rows the report lists too) and of the comparison, where the events of
// several traces are merged into rows by distance. Both read the link events of the one model.
import { visibleKeyEvents } from '../rules/events'
import { linkEvents, type LinkEvent, type LinkEventSettings } from '../rules/linkEvents'
import type { Thresholds } from '../rules/settings'
import { formatFixed, MISSING } from '../rules/text'
import type { SORFile } from '../rules/types'

// Events of different traces this close (in metres, whatever the display unit) are one event.
export const compareTolerance = 10

export interface LinkEventCounts {
  shown: number
  hidden: number
}

// The end-of-link event is counted in neither figure: it is always shown.
export function linkEventCounts(thresholds: Thresholds, record: SORFile): LinkEventCounts | null {
  if (record.key_events == null) return null
  const shown = visibleKeyEvents(thresholds, record).length
  return { shown, hidden: record.key_events.key_events.length - shown }
}

export function linkEventCountsNote(counts: LinkEventCounts): string {
  const hidden = counts.hidden > 0 ? ` , ${counts.hidden} hidden by thresholds` : ''
  return `(${counts.shown} shown${hidden})`
}

export interface EventComparisonRow<Event = LinkEvent> {
  distance_m: number
  perFile: Map<string, Event | null>
}

export interface PlacedEvent<Event = LinkEvent> {
  path: string
  distance_m: number
  event: Event
}

// Each group is anchored at its first event, so no group spans more than the tolerance. A second
// event of one trace inside a group replaces the first in that trace's cell.
export function groupEventsByDistance<Event>(
  paths: readonly string[],
  items: readonly PlacedEvent<Event>[],
): EventComparisonRow<Event>[] {
  const sorted = [...items].sort((a, b) => a.distance_m - b.distance_m)
  const rows: EventComparisonRow<Event>[] = []
  for (const item of sorted) {
    let group = rows.at(-1)
    if (group == null || Math.abs(item.distance_m - group.distance_m) > compareTolerance) {
      group = { distance_m: item.distance_m, perFile: new Map(paths.map((path) => [path, null])) }
      rows.push(group)
    }
    group.perFile.set(item.path, item.event)
  }
  return rows
}

// The compared files in selection order; one whose record has not arrived keeps its column.
export function eventComparisonRows(
  settings: LinkEventSettings,
  paths: readonly string[],
  records: ReadonlyMap<string, SORFile>,
): EventComparisonRow[] {
  const items = paths.flatMap((path) =>
    linkEvents(settings, records.get(path)).map((event) => ({ path, distance_m: event.distance_m, event })),
  )
  return groupEventsByDistance(paths, items)
}

export function comparedEventText(event: Pick<LinkEvent, 'loss' | 'reflectance'> | null | undefined): string {
  if (event == null) return MISSING
  return `${formatFixed(event.loss, 3)} / ${formatFixed(event.reflectance, 2)}`
}
