// Key events: where they lie, what their codes say, which ones the thresholds show and which
// one carries the launch mark. Raw values keep the file's units until read here.
import type { Thresholds } from './settings'
import { hasText, type MaybeNumber } from './text'
import type { KeyEvent, LastKeyEvent, SORFile } from './types'
import { convertAttenuation } from './units'

export const SPEED_OF_LIGHT_M_PER_S = 299792458
/**
 * What some instruments (EXFO's among them) store in a key event value they did not measure,
 * such as the reflectance of a non-reflective event: the smallest 32-bit integer.
 */
export const NOT_MEASURED = -2147483648

/**
 * Metres along the fibre for a one-way travel time in units of 100 ps; not finite when the
 * record has no usable group index.
 */
export function eventDistanceMetres(record: SORFile | null | undefined, time: number): number {
  const groupIndex = (record?.fixed_parameters?.group_index ?? Number.NaN) / 100000
  return (time / 1e10) * (SPEED_OF_LIGHT_M_PER_S / groupIndex)
}

/**
 * A key event's loss, reflectance or attenuation from its thousandths (dB or dB/km): null when
 * it is missing or the instrument stored "not measured", which every display then shows as
 * missing. The record itself keeps the stored value.
 */
export function keyEventValue(thousandths: MaybeNumber): number | null {
  return thousandths == null || thousandths === NOT_MEASURED ? null : thousandths / 1000
}

/** The event's lead-in attenuation in the unit's attenuation unit, or null when not measured. */
export function keyEventSlope(event: KeyEvent | LastKeyEvent, unit: string): number | null {
  const dbPerKm = keyEventValue(event.attenuation_coefficient_lead_in_fiber)
  return dbPerKm == null ? null : convertAttenuation(dbPerKm, unit)
}

const EVENT_ORIGINS: Record<string, string> = {
  E: 'End of fibre',
  O: 'No end of fibre found - out of range',
  F: 'Found event',
  A: 'Added event',
  M: 'Moved event',
}

const EVENT_REFLECTIONS: Record<string, string> = {
  '0': ' - non-reflective',
  '1': ' - reflective',
  '2': ' - saturated or clipped reflection',
}

/** Words for an event code: how the event arose (2nd character), then its reflection (1st). */
export function describeEventCode(code: string | null | undefined): string {
  const text = code ?? ''
  return (EVENT_ORIGINS[text.charAt(1)] ?? '') + (EVENT_REFLECTIONS[text.charAt(0)] ?? '')
}

const REFLECTIVE_CODES = ['1', '2']

function isReflectiveCode(code: string): boolean {
  return REFLECTIVE_CODES.includes(code.charAt(0))
}

/** Whether an event's words (as `describeEventCode` gives them) say it reflects. */
export function isReflectiveDescription(description: string): boolean {
  return REFLECTIVE_CODES.some((code) => description.endsWith(EVENT_REFLECTIONS[code]))
}

/** Whether a key event is shown under the loss and reflectance thresholds. */
export function passesThresholds(thresholds: Thresholds, event: KeyEvent | null | undefined): boolean {
  const code = event?.event_code
  if (!event || !hasText(code)) return true
  // End-of-fibre events are always shown, whatever the thresholds.
  if (code.charAt(1) === 'E') return true
  // A value the instrument did not measure counts as a missing one: 0.
  if (isReflectiveCode(code)) return (keyEventValue(event.event_reflectance) ?? 0) >= thresholds.reflectanceThresholdDb
  return (keyEventValue(event.event_loss) ?? 0) >= thresholds.lossThresholdDb
}

/**
 * A key event's reflectance from its thousandths: null when not measured, which some instruments
 * store as "not measured" and others, on non-reflective events, as exactly 0 (no real reflection
 * reaches 0 dB; glass to air is about -14.7 dB).
 */
export function reflectanceValue(thousandths: MaybeNumber): number | null {
  return thousandths === 0 ? null : keyEventValue(thousandths)
}

/**
 * The fibre's end among the record's key events: the first event past the start coded as the end
 * of the fibre, else the last key event. An event at the start coded as an end is the launch, and a
 * key event listed past the end (a ghost reflection) is not the end either. The native judge reads
 * the fibre end by the same rule.
 */
export function fibreEndEvent(record: SORFile | null | undefined): KeyEvent | LastKeyEvent | null {
  const keyEvents = record?.key_events
  if (keyEvents == null) return null
  const end = keyEvents.key_events.find((event) => event.event_propogation_time > 0 && event.event_code?.charAt(1) === 'E')
  return end ?? keyEvents.last_key_event
}

/** The record's key events (never the last one) that pass the thresholds, in file order. */
export function visibleKeyEvents(thresholds: Thresholds, record: SORFile | null | undefined): KeyEvent[] {
  return (record?.key_events?.key_events ?? []).filter((event) => passesThresholds(thresholds, event))
}

/**
 * The numbers of the record's key events that the thresholds hide, in file order: the numbers a
 * table of the shown events skips.
 */
export function hiddenEventNumbers(thresholds: Thresholds, record: SORFile | null | undefined): number[] {
  const events = record?.key_events?.key_events ?? []
  return events.filter((event) => !passesThresholds(thresholds, event)).map((event) => event.event_number)
}

/** True for the first reflective ("1") event of the whole list, shown or not. */
export function isLaunchEvent(record: SORFile | null | undefined, event: KeyEvent | null | undefined): boolean {
  const events = record?.key_events?.key_events
  if (!events || !event?.event_code?.startsWith('1')) return false
  const launch = events.find((candidate) => candidate.event_code?.startsWith('1'))
  return launch !== undefined && launch.event_number === event.event_number
}
