import { describe, expect, it } from 'vitest'
import { viewSettings } from './recordFixtures'
import {
  baseName,
  formatAttenuation,
  formatDistance,
  formatDistanceValue,
  formatFixed,
  formatNumber,
  hasText,
} from './text'
import type { DistanceUnit } from './types'

describe('formatNumber', () => {
  it.each([
    { name: 'missing', value: undefined, decimals: 2, grouping: true, text: '—' },
    { name: 'null', value: null, decimals: 2, grouping: true, text: '—' },
    { name: 'NaN', value: Number.NaN, decimals: 2, grouping: true, text: '—' },
    { name: 'infinity', value: Number.POSITIVE_INFINITY, decimals: 2, grouping: true, text: '—' },
    { name: 'zero is a value', value: 0, decimals: 2, grouping: true, text: '0.00' },
    { name: 'exact decimals', value: 3.1, decimals: 2, grouping: true, text: '3.10' },
    { name: 'default of no decimals', value: 2.5, decimals: undefined, grouping: true, text: '3' },
    { name: 'grouped', value: 1234.5, decimals: 2, grouping: true, text: '1,234.50' },
    { name: 'ungrouped', value: 1234.5, decimals: 2, grouping: false, text: '1234.50' },
    { name: 'negative grouped', value: -12345.67, decimals: 2, grouping: true, text: '-12,345.67' },
  ])('$name', ({ value, decimals, grouping, text }) => {
    expect(formatNumber(viewSettings({ useThousandsSeparator: grouping }), value, decimals)).toBe(text)
  })
})

describe('distances', () => {
  it.each([
    { unit: 'm', grouping: true, decimals: undefined, text: '1,234.57 m' },
    { unit: 'km', grouping: true, decimals: undefined, text: '1.2346 km' },
    { unit: 'ft', grouping: true, decimals: undefined, text: '4,050.4 ft' },
    { unit: 'ft', grouping: false, decimals: undefined, text: '4050.4 ft' },
    { unit: 'mi', grouping: true, decimals: undefined, text: '0.7671 mi' },
    { unit: 'km', grouping: true, decimals: 1, text: '1.2 km' },
  ] as { unit: DistanceUnit; grouping: boolean; decimals?: number; text: string }[])(
    '1234.5678 m in $unit, grouping $grouping, decimals $decimals',
    ({ unit, grouping, decimals, text }) => {
      const chosen = viewSettings({ distanceUnit: unit, useThousandsSeparator: grouping })
      expect(formatDistance(chosen, 1234.5678, decimals)).toBe(text)
      expect(formatDistanceValue(chosen, 1234.5678, decimals)).toBe(text.slice(0, text.lastIndexOf(' ')))
    },
  )

  it.each([null, undefined, Number.NaN, Number.NEGATIVE_INFINITY])('%s is missing', (metres) => {
    expect(formatDistance(viewSettings(), metres)).toBe('—')
    expect(formatDistanceValue(viewSettings(), metres)).toBe('—')
  })

  it('follows a change of unit at once', () => {
    expect(formatDistance(viewSettings(), 12345.67)).toBe('12,345.67 m')
    expect(formatDistance(viewSettings({ distanceUnit: 'km' }), 12345.67)).toBe('12.3457 km')
  })
})

describe('plain figures', () => {
  it.each([
    { unit: 'm', text: '0.350 dB/km' },
    { unit: 'km', text: '0.350 dB/km' },
    { unit: 'ft', text: '0.563 dB/mi' },
    { unit: 'mi', text: '0.563 dB/mi' },
  ] as { unit: DistanceUnit; text: string }[])('attenuation in $unit', ({ unit, text }) => {
    expect(formatAttenuation(viewSettings({ distanceUnit: unit }), 0.35)).toBe(text)
  })

  it('never groups attenuation or fixed figures', () => {
    expect(formatAttenuation(viewSettings({ useThousandsSeparator: true }), 1234.5, 1)).toBe('1234.5 dB/km')
    expect(formatFixed(-12345.678, 2)).toBe('-12345.68')
  })

  it.each([null, undefined, Number.NaN, Number.POSITIVE_INFINITY])('%s is missing', (value) => {
    expect(formatAttenuation(viewSettings(), value)).toBe('—')
    expect(formatFixed(value, 3)).toBe('—')
  })
})

describe('hasText', () => {
  it.each([
    { text: 'TXX02519.L', has: true },
    { text: ' padded ', has: true },
    { text: '', has: false },
    { text: ' ', has: false },
    { text: ' \t\n ', has: false },
    { text: null, has: false },
    { text: undefined, has: false },
  ])('$text', ({ text, has }) => {
    expect(hasText(text)).toBe(has)
  })
})

describe('baseName', () => {
  it.each([
    ['/a/b/trace.sor', 'trace.sor'],
    ['C:\\x\\trace.sor', 'trace.sor'],
    ['/mixed\\dir/last\\trace.sor', 'trace.sor'],
    ['trace.sor', 'trace.sor'],
    ['/dir/', ''],
  ])('%s', (path, name) => {
    expect(baseName(path)).toBe(name)
  })
})
