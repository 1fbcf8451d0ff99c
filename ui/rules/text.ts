// Numbers and names as text. Distances follow the display unit and the grouping switch of the
// settings they are given; figures with a fixed number of decimals are always plain.
import { DateTime } from 'luxon'
import type { DistanceSettings, GroupingSetting, ViewSettings } from './settings'
import type { FixedParametersBlock } from './types'
import { attenuationUnitLabel, convertAttenuation, convertDistance, distanceDecimals } from './units'

/** Shown for a missing or non-finite value. */
export const MISSING = '—'

export type MaybeNumber = number | null | undefined

function isPresent(value: MaybeNumber): value is number {
  return typeof value === 'number' && Number.isFinite(value)
}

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
export function formatNumber(settings: GroupingSetting, value: MaybeNumber, decimals = 0): string {
  if (!isPresent(value)) return MISSING
  return numberFormat(decimals, settings.useThousandsSeparator).format(value)
}

/** The distance in the display unit, without the unit; the unit's decimals unless given. */
export function formatDistanceValue(settings: DistanceSettings, metres: MaybeNumber, decimals?: number): string {
  if (!isPresent(metres)) return MISSING
  const unit = settings.distanceUnit
  const converted = convertDistance(metres, unit)
  if (converted === undefined) return MISSING
  return formatNumber(settings, converted, decimals ?? distanceDecimals(unit))
}

/** The distance in the display unit followed by the unit: "1,234.57 m". */
export function formatDistance(settings: DistanceSettings, metres: MaybeNumber, decimals?: number): string {
  const value = formatDistanceValue(settings, metres, decimals)
  return value === MISSING ? MISSING : `${value} ${settings.distanceUnit}`
}

/** A slope in the display unit's attenuation unit, never grouped: "0.563 dB/mi". */
export function formatAttenuation(
  settings: Pick<ViewSettings, 'distanceUnit'>,
  dbPerKm: MaybeNumber,
  decimals = 3,
): string {
  if (!isPresent(dbPerKm)) return MISSING
  const unit = settings.distanceUnit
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
