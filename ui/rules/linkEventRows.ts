// The link events as the rows of a table: the window's Link Events table and the report's (on
// screen, printed and in the batch's pages) both list these, each with its own columns.
import { linkEvents } from './linkEvents'
import type { ViewSettings } from './settings'
import { formatDistanceValue, formatFixed } from './text'
import type { SORFile } from './types'
import type { JudgedLink } from './verdict'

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
  /** Empty for the end-of-link event, as the report has always shown it. */
  slope: string
  /** From the start of the judged link; "—" outside it or before there is one. */
  cumulativeLoss: string
  /** On a cord (or past the fibre end): shown apart, never judged. */
  outsideLink: boolean
  /** Why the judge failed the event, one reason a line; null for an event that did not fail. */
  failing: string | null
}

/**
 * The events that pass the thresholds in file order, then the end-of-link event whatever the
 * thresholds; empty for a record without key events. With the trace's judged link, the rows
 * outside it and the failing ones say so, and those inside it give the loss from its start.
 */
export function linkEventRows(settings: ViewSettings, record: SORFile, link: JudgedLink | null = null): LinkEventRow[] {
  return linkEvents(settings, record, link).map((event, index) => ({
    key: event.last ? 'end-of-link' : `event-${index}`,
    number: event.number,
    distance: formatDistanceValue(settings, event.distance_m, 2),
    type: event.type,
    launch: event.launch,
    loss: formatFixed(event.loss, 3),
    reflectance: formatFixed(event.reflectance, 2),
    slope: event.last ? '' : formatFixed(event.slope, 3),
    cumulativeLoss: formatFixed(event.cumulativeLoss, 3),
    outsideLink: event.outsideLink,
    failing: event.reasons.length === 0 ? null : event.reasons.map((reason) => reason.text).join('\n'),
  }))
}
