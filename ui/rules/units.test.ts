import { describe, expect, it } from 'vitest'
import { attenuationUnitLabel, convertAttenuation, convertDistance, distanceDecimals, isImperialUnit } from './units'

describe('units', () => {
  it.each([
    { unit: 'm', value: 1234.5678, decimals: 2, imperial: false, label: 'dB/km', slope: 0.35 },
    { unit: 'km', value: 1.2345678, decimals: 4, imperial: false, label: 'dB/km', slope: 0.35 },
    { unit: 'ft', value: 1234.5678 * 3.28084, decimals: 1, imperial: true, label: 'dB/mi', slope: 0.35 * 1.609344 },
    { unit: 'mi', value: 1234.5678 / 1609.344, decimals: 4, imperial: true, label: 'dB/mi', slope: 0.35 * 1.609344 },
  ])('$unit', ({ unit, value, decimals, imperial, label, slope }) => {
    expect(convertDistance(1234.5678, unit)).toBeCloseTo(value, 10)
    expect(distanceDecimals(unit)).toBe(decimals)
    expect(isImperialUnit(unit)).toBe(imperial)
    expect(attenuationUnitLabel(unit)).toBe(label)
    expect(convertAttenuation(0.35, unit)).toBeCloseTo(slope, 12)
  })

  it('gives no value for an unknown unit code', () => {
    expect(convertDistance(1, 'yd')).toBeUndefined()
  })
})
