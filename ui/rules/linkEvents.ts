// The one model of a trace's link events, read by every view of them: the chart's event lines,
// the Link Events table, the report's table, the CSV and the comparison. A value that a new
// column needs is added here once; the views only write it.
import {
  describeEventCode,
  eventDistanceMetres,
  isLaunchEvent,
  keyEventSlope,
  keyEventValue,
  visibleKeyEvents,
} from './events'
import type { Thresholds, ViewSettings } from './settings'
import type { KeyEvent, LastKeyEvent, SORFile } from './types'

export interface LinkEvent {
  number: number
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
  /** The record's first reflective event; never the last event. */
  launch: boolean
  /** The end-of-link event, listed whatever the thresholds. */
  last: boolean
}

export type LinkEventSettings = Thresholds & Pick<ViewSettings, 'distanceUnit'>

function linkEvent(
  settings: LinkEventSettings,
  record: SORFile,
  event: KeyEvent | LastKeyEvent,
  launch: boolean,
  last: boolean,
): LinkEvent {
  return {
    number: event.event_number,
    distance_m: eventDistanceMetres(record, event.event_propogation_time),
    markDistance_m: eventDistanceMetres(record, event.marker_location_2),
    type: describeEventCode(event.event_code),
    loss: keyEventValue(event.event_loss),
    reflectance: keyEventValue(event.event_reflectance),
    slope: keyEventSlope(event, settings.distanceUnit),
    launch,
    last,
  }
}

/**
 * The events that pass the thresholds in file order, then the last key event whatever the
 * thresholds; empty for a record without key events.
 */
export function linkEvents(settings: LinkEventSettings, record: SORFile | null | undefined): LinkEvent[] {
  const keyEvents = record?.key_events
  if (record == null || keyEvents == null) return []
  return [
    ...visibleKeyEvents(settings, record).map((event) =>
      linkEvent(settings, record, event, isLaunchEvent(record, event), false),
    ),
    linkEvent(settings, record, keyEvents.last_key_event, false, true),
  ]
}
