// The one model of a trace's link events, read by every view of them: the chart's event lines,
// the Link Events table, the report's table, the CSV and the comparison. A value that a new
// column needs is added here once; the views only write it.
import {
  describeEventCode,
  eventDistanceMetres,
  fibreEndEvent,
  isLaunchEvent,
  keyEventSlope,
  keyEventValue,
  reflectanceValue,
  visibleKeyEvents,
} from './events'
import type { Thresholds, ViewSettings } from './settings'
import type { KeyEvent, LastKeyEvent, SORFile } from './types'
import type { JudgedLink, VerdictReason } from './verdict'

export interface LinkEvent {
  /** The event's number as the file stores it: how the report, the tables and the chart name it. */
  number: number
  /** 1-based place in the record's list of key events: how the judge numbers events. */
  index: number
  /** Metres along the fibre by the event's propagation time: where the tables place it. */
  distance_m: number
  /**
   * Metres by the event's marker location 2, the instrument's own mark: where the chart draws
   * its line. The two need not coincide.
   */
  markDistance_m: number
  /** The words of the event's code. */
  type: string
  /** dB; null when missing or not measured, as for reflectance and slope. */
  loss: number | null
  reflectance: number | null
  /** The lead-in attenuation in the display unit's attenuation unit (dB/km or dB/mi). */
  slope: number | null
  /**
   * dB lost from the start of the judged link up to and including this event, summed as the
   * judge sums the link's loss; null outside the link or before there is one.
   */
  cumulativeLoss: number | null
  /** The record's first reflective event; never the last event. */
  launch: boolean
  /** The end-of-link event, listed whatever the thresholds. */
  last: boolean
  /** Outside the judged link (on a cord, or a ghost past the fibre end): shown, never judged. */
  outsideLink: boolean
  /** Why the judge failed this event; empty for a pass, an event not judged or no verdict yet. */
  reasons: VerdictReason[]
}

export type LinkEventSettings = Thresholds & Pick<ViewSettings, 'distanceUnit'>

/**
 * Whether the event at `index` (1-based) and `distance` lies outside the judged link: before the
 * event bounding its start or after the one bounding its end, or, for a bound between events,
 * past the bound's distance. Nothing is outside before there is a link.
 */
function isOutsideLink(link: JudgedLink | null, index: number, distance: number): boolean {
  if (link == null || link.link_start_m == null || link.link_end_m == null) return false
  const before = link.link_start_event == null ? distance < link.link_start_m : index < link.link_start_event
  const after = link.link_end_event == null ? distance > link.link_end_m : index > link.link_end_event
  return before || after
}

/**
 * Each of the record's events' loss from the start of the link, summed as the judge sums the
 * link's loss (so the link's last event reads the link's loss): the losses of the link's events
 * up to and including each, a loss not measured as 0 and never the fibre end's own (its fall into
 * noise), and each stretch of fibre within the link at its following event's lead-in
 * attenuation, hidden events included. The file stores no cumulative figure of its own. Null for
 * the events outside the link (on a cord, past the fibre end) and for every event without a link.
 */
function cumulativeLosses(record: SORFile, events: readonly (KeyEvent | LastKeyEvent)[], link: JudgedLink | null): (number | null)[] {
  const start = link?.link_start_m
  const end = link?.link_end_m
  if (link == null || start == null || end == null || events.length === 0) return events.map(() => null)
  const fibreEnd = events.indexOf(fibreEndEvent(record)!)
  const distances = events.map((event) => eventDistanceMetres(record, event.event_propogation_time))
  let total = 0
  let from = Math.min(start, distances[0])
  return events.map((event, i) => {
    if (i > fibreEnd) return null
    const near = Math.max(from, start)
    const far = Math.min(distances[i], end)
    from = distances[i]
    if (far > near) total += ((keyEventValue(event.attenuation_coefficient_lead_in_fiber) ?? 0) * (far - near)) / 1000
    const inLink = !isOutsideLink(link, i + 1, distances[i])
    if (inLink && i !== fibreEnd) total += keyEventValue(event.event_loss) ?? 0
    return inLink ? total : null
  })
}

function linkEvent(
  settings: LinkEventSettings,
  record: SORFile,
  link: JudgedLink | null,
  event: KeyEvent | LastKeyEvent,
  index: number,
  place: { launch: boolean; last: boolean; cumulativeLoss: number | null },
): LinkEvent {
  const distance = eventDistanceMetres(record, event.event_propogation_time)
  return {
    number: event.event_number,
    index,
    distance_m: distance,
    markDistance_m: eventDistanceMetres(record, event.marker_location_2),
    type: describeEventCode(event.event_code),
    loss: keyEventValue(event.event_loss),
    // Read as the judge reads it: a reflectance stored as 0 is not measured.
    reflectance: reflectanceValue(event.event_reflectance),
    slope: keyEventSlope(event, settings.distanceUnit),
    ...place,
    outsideLink: isOutsideLink(link, index, distance),
    reasons: link?.reasons.filter((reason) => reason.event === index) ?? [],
  }
}

/**
 * The events that pass the thresholds in file order, then the last key event whatever the
 * thresholds; empty for a record without key events. With the trace's judged link, each says
 * whether it lies outside the link, why it failed and what was lost up to it from the link's
 * start, and reads its values as the judge did.
 */
export function linkEvents(
  settings: LinkEventSettings,
  record: SORFile | null | undefined,
  link: JudgedLink | null = null,
): LinkEvent[] {
  const keyEvents = record?.key_events
  if (record == null || keyEvents == null) return []
  const indexOf = new Map(keyEvents.key_events.map((event, index) => [event, index + 1]))
  const lastIndex = keyEvents.key_events.length + 1
  const cumulative = cumulativeLosses(record, [...keyEvents.key_events, keyEvents.last_key_event], link)
  return [
    ...visibleKeyEvents(settings, record).map((event) => {
      const index = indexOf.get(event)!
      const place = { launch: isLaunchEvent(record, event), last: false, cumulativeLoss: cumulative[index - 1] }
      return linkEvent(settings, record, link, event, index, place)
    }),
    linkEvent(settings, record, link, keyEvents.last_key_event, lastIndex, { launch: false, last: true, cumulativeLoss: cumulative[lastIndex - 1] }),
  ]
}
