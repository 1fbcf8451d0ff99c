// The link events as the rows of a table: the window's Link Events table and the report's (on
// screen, printed and in the batch's pages) both list these, each with its own columns.
import { linkEvents } from './linkEvents'
import type { ViewSettings } from './settings'
import { formatDistanceValue, formatFixed } from './text'
import type { SORFile } from './types'

export interface LinkEventRow {
  /** Unique among the record's rows, whatever numbers the file gives its events. */
  key: string
  number: number
  distance: string
  type: string
  /** The record's first reflective event; each table marks it in its own way. */
  launch: boolean
  loss: string
  reflectance: string
  /** Empty for the end-of-link event, which has no lead-in. */
  slope: string
}

/**
 * The events that pass the thresholds in file order, then the end-of-link event whatever the
 * thresholds; empty for a record without key events.
 */
export function linkEventRows(settings: ViewSettings, record: SORFile): LinkEventRow[] {
  return linkEvents(settings, record).map((event, index) => ({
    key: event.last ? 'end-of-link' : `event-${index}`,
    number: event.number,
    distance: formatDistanceValue(settings, event.distance_m, 2),
    type: event.type,
    launch: event.launch,
    loss: formatFixed(event.loss, 3),
    reflectance: formatFixed(event.reflectance, 2),
    slope: event.last ? '' : formatFixed(event.slope, 3),
  }))
}
