// The page's shared rules for units, number formatting and event interpretation. Inside the
// page every distance is in metres and every level or loss in dB; these functions convert
// only when a value becomes text. Those that depend on settings read the store each time
// they run, so every display built from them follows a change of settings at once.

import { DateTime } from 'luxon'
import { useFilesStore } from '../store/files'
import type {
  DistanceUnit,
  FixedParametersBlock,
  GraphPoint,
  KeyEvent,
  LastKeyEvent,
  SORFile,
} from './types'

export const SPEED_OF_LIGHT_M_PER_S = 299792458
/** Shown for a missing or non-finite value. */
export const MISSING = '—'
/**
 * What some instruments (EXFO's among them) store in a key event value they did not measure,
 * such as the reflectance of a non-reflective event: the smallest 32-bit integer.
 */
export const NOT_MEASURED = -2147483648
export const cursorPalette = [
  '#1971c2',
  '#e8590c',
  '#2f9e44',
  '#9c36b5',
  '#c92a2a',
  '#0c8599',
  '#5c940d',
  '#e67700',
] as const

const METRES_PER_MILE = 1609.344
const FEET_PER_METRE = 3.28084

interface UnitRule {
  fromMetres: (metres: number) => number
  decimals: number
}

const UNIT_RULES: Record<DistanceUnit, UnitRule> = {
  m: { fromMetres: (metres) => metres, decimals: 2 },
  km: { fromMetres: (metres) => metres / 1000, decimals: 4 },
  ft: { fromMetres: (metres) => metres * FEET_PER_METRE, decimals: 1 },
  mi: { fromMetres: (metres) => metres / METRES_PER_MILE, decimals: 4 },
}

function unitRule(unit: string): UnitRule | undefined {
  return Object.hasOwn(UNIT_RULES, unit) ? UNIT_RULES[unit as DistanceUnit] : undefined
}

type MaybeNumber = number | null | undefined

function isPresent(value: MaybeNumber): value is number {
  return typeof value === 'number' && Number.isFinite(value)
}

// ---- Units ----

/** The distance in the given unit; undefined for a unit code outside the four. */
export function convertDistance(metres: number, unit: string): number | undefined {
  return unitRule(unit)?.fromMetres(metres)
}

export function isImperialUnit(unit: string): boolean {
  return unit === 'ft' || unit === 'mi'
}

/** Imperial units show slopes per mile, never per foot. */
export function attenuationUnitLabel(unit: string): string {
  return isImperialUnit(unit) ? 'dB/mi' : 'dB/km'
}

export function convertAttenuation(dbPerKm: number, unit: string): number {
  return isImperialUnit(unit) ? dbPerKm * (METRES_PER_MILE / 1000) : dbPerKm
}

export function distanceDecimals(unit: string): number {
  return unitRule(unit)?.decimals ?? UNIT_RULES.m.decimals
}

// ---- Text ----

const numberFormats = new Map<string, Intl.NumberFormat>()

function numberFormat(decimals: number, grouping: boolean): Intl.NumberFormat {
  const key = `${decimals}:${grouping}`
  let format = numberFormats.get(key)
  if (!format) {
    format = new Intl.NumberFormat('en-US', {
      minimumFractionDigits: decimals,
      maximumFractionDigits: decimals,
      useGrouping: grouping,
    })
    numberFormats.set(key, format)
  }
  return format
}

/** The value in en-US form with exactly `decimals` fraction digits, grouped when the switch is on. */
export function formatNumber(value: MaybeNumber, decimals = 0): string {
  if (!isPresent(value)) return MISSING
  return numberFormat(decimals, useFilesStore().useThousandsSeparator).format(value)
}

/** The distance in the current unit, without the unit; the unit's decimals unless given. */
export function formatDistanceValue(metres: MaybeNumber, decimals?: number): string {
  if (!isPresent(metres)) return MISSING
  const unit = useFilesStore().distanceUnit
  const converted = convertDistance(metres, unit)
  if (converted === undefined) return MISSING
  return formatNumber(converted, decimals ?? distanceDecimals(unit))
}

/** The distance in the current unit followed by the unit: "1,234.57 m". */
export function formatDistance(metres: MaybeNumber, decimals?: number): string {
  const value = formatDistanceValue(metres, decimals)
  return value === MISSING ? MISSING : `${value} ${useFilesStore().distanceUnit}`
}

/** A slope in the current unit's attenuation unit, never grouped: "0.563 dB/mi". */
export function formatAttenuation(dbPerKm: MaybeNumber, decimals = 3): string {
  if (!isPresent(dbPerKm)) return MISSING
  const unit = useFilesStore().distanceUnit
  return `${convertAttenuation(dbPerKm, unit).toFixed(decimals)} ${attenuationUnitLabel(unit)}`
}

/** The value with exactly `decimals` decimals, never grouped (levels and level differences). */
export function formatFixed(value: MaybeNumber, decimals: number): string {
  return isPresent(value) ? value.toFixed(decimals) : MISSING
}

/** Whether a text holds anything but blanks: fields padded with spaces count as empty. */
export function hasText(text: string | null | undefined): text is string {
  return text != null && text.trim() !== ''
}

/** The last component of a path, for either separator. */
export function baseName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1)
}

/** The wavelength as "1550nm" or "1310.5nm"; undefined when absent or zero. */
export function wavelengthText(fixed: FixedParametersBlock | null | undefined): string | undefined {
  const tenthsOfNm = fixed?.actual_wavelength
  return tenthsOfNm ? `${tenthsOfNm / 10}nm` : undefined
}

/** The acquisition time in the local zone with a Luxon pattern; undefined when absent or zero. */
export function acquisitionTimeText(
  fixed: FixedParametersBlock | null | undefined,
  pattern: string,
): string | undefined {
  const seconds = fixed?.date_time_stamp
  return seconds ? DateTime.fromSeconds(seconds).toFormat(pattern) : undefined
}

// ---- Events ----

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

function isReflectiveCode(code: string): boolean {
  return code.startsWith('1') || code.startsWith('2')
}

/** Whether a key event is shown under the current loss and reflectance thresholds. */
export function passesThresholds(event: KeyEvent | null | undefined): boolean {
  const code = event?.event_code
  if (!event || !hasText(code)) return true
  // End-of-fibre events are always shown, whatever the thresholds.
  if (code.charAt(1) === 'E') return true
  const files = useFilesStore()
  // A value the instrument did not measure counts as a missing one: 0.
  if (isReflectiveCode(code)) return (keyEventValue(event.event_reflectance) ?? 0) >= files.reflectanceThresholdDb
  return (keyEventValue(event.event_loss) ?? 0) >= files.lossThresholdDb
}

/** The record's key events (never the last one) that pass the thresholds, in file order. */
export function visibleKeyEvents(record: SORFile | null | undefined): KeyEvent[] {
  return (record?.key_events?.key_events ?? []).filter(passesThresholds)
}

/** True for the first reflective ("1") event of the whole list, shown or not. */
export function isLaunchEvent(record: SORFile | null | undefined, event: KeyEvent | null | undefined): boolean {
  const events = record?.key_events?.key_events
  if (!events || !event?.event_code?.startsWith('1')) return false
  const launch = events.find((candidate) => candidate.event_code?.startsWith('1'))
  return launch !== undefined && launch.event_number === event.event_number
}

export interface EventDistance {
  distance_m: number
  event: KeyEvent | LastKeyEvent
}

/** The visible key events with their distances, then the last key event, always. */
export function eventDistances(record: SORFile | null | undefined): EventDistance[] {
  const keyEvents = record?.key_events
  if (!record || !keyEvents) return []
  const atDistance = (event: KeyEvent | LastKeyEvent): EventDistance => ({
    distance_m: eventDistanceMetres(record, event.event_propogation_time),
    event,
  })
  return [...visibleKeyEvents(record).map(atDistance), atDistance(keyEvents.last_key_event)]
}

// ---- Traces and views ----

/** The name of a trace in legends and tooltips: "1550nm · 14:05", or the base name. */
export function traceLabel(path: string): string {
  const fixed = useFilesStore().files.get(path)?.fixed_parameters
  const wavelength = wavelengthText(fixed) ?? baseName(path)
  const time = acquisitionTimeText(fixed, 'HH:mm')
  return time === undefined ? wavelength : `${wavelength} · ${time}`
}

/** The file's trace as plotted: shifted so it starts at the launch power while dBm is on. */
export function displayGraph(path: string): GraphPoint[] {
  const files = useFilesStore()
  const graph = files.summaryData.get(path)?.graph ?? []
  if (!files.unitDbm || graph.length === 0) return graph
  const offset = (files.launchPowers.get(path) ?? 0) - graph[0][1]
  return graph.map(([distance, level]) => [distance, level + offset])
}

/**
 * The level at `metres` by linear interpolation, clamped to the end levels; null for an
 * empty graph. A binary search: traces have many thousands of points.
 */
export function interpolateLevel(metres: number, graph: readonly GraphPoint[] | null | undefined): number | null {
  if (!graph || graph.length === 0) return null
  const last = graph.length - 1
  if (metres <= graph[0][0]) return graph[0][1]
  if (metres >= graph[last][0]) return graph[last][1]
  let lo = 0
  let hi = last
  while (hi - lo > 1) {
    const mid = Math.floor((lo + hi) / 2)
    if (graph[mid][0] <= metres) lo = mid
    else hi = mid
  }
  const [loDistance, loLevel] = graph[lo]
  const [hiDistance, hiLevel] = graph[hi]
  if (loDistance === hiDistance) return loLevel
  return loLevel + ((metres - loDistance) / (hiDistance - loDistance)) * (hiLevel - loLevel)
}

/** The palette colour of a cursor, by its label's first letter ("A" and "I" share one). */
export function cursorColour(label: string): string {
  const offset = label.charCodeAt(0) - 65
  const index = ((offset % cursorPalette.length) + cursorPalette.length) % cursorPalette.length
  return cursorPalette[index] ?? cursorPalette[0]
}

/** The compared files in selection order while comparing; else the current file, if any. */
export function viewedFiles(): string[] {
  const files = useFilesStore()
  if (files.isComparing) return [...files.selectedForCompare]
  return files.currentFile === null ? [] : [files.currentFile]
}
