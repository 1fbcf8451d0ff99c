// Display units: every distance inside the page is in metres and every slope in dB/km; these
// convert only when a value becomes text or an axis label.
import type { DistanceUnit } from './types'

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
