import { Settings } from 'luxon'
import { afterEach, describe, expect, it } from 'vitest'
import { fixedParameters, sorRecord, traceSamples, viewSettings } from './recordFixtures'
import { formatFixed } from './text'
import { cursorColour, cursorPalette, displayTrace, interpolateLevel, traceLabel, viewedFiles } from './traces'
import type { FixedParametersBlock, SORFile } from './types'

function record(fixed: Partial<FixedParametersBlock>): SORFile {
  return sorRecord({
    fixed_parameters: fixedParameters({ group_index: 146800, actual_wavelength: 15500, date_time_stamp: 0, ...fixed }),
  })
}

describe('traces', () => {
  const trace = traceSamples([
    [0, -10],
    [100, -12],
    [200, -13],
  ])

  afterEach(() => {
    Settings.defaultZone = 'system'
  })

  it.each([
    { name: 'wavelength and time', fixed: { actual_wavelength: 15500, date_time_stamp: 3600 * 14 + 300 }, label: '1550nm · 14:05' },
    { name: 'fractional wavelength', fixed: { actual_wavelength: 13105, date_time_stamp: 0 }, label: '1310.5nm' },
    { name: 'no wavelength', fixed: { actual_wavelength: 0, date_time_stamp: 60 }, label: 'trace.sor · 00:01' },
  ])('label: $name', ({ fixed, label }) => {
    Settings.defaultZone = 'UTC'
    expect(traceLabel('/d/trace.sor', record(fixed))).toBe(label)
  })

  it('labels a file whose record has not arrived by its base name', () => {
    expect(traceLabel('/d/late.sor', undefined)).toBe('late.sor')
  })

  it('shifts the trace into dBm only while the switch is on', () => {
    const stored = { step: trace.step, levels: trace.levels.slice() }
    expect(displayTrace(viewSettings(), '/t.sor', stored)).toEqual(trace)
    expect(displayTrace(viewSettings({ unitDbm: true }), '/t.sor', stored)).toEqual(
      traceSamples([
        [0, 0],
        [100, -2],
        [200, -3],
      ]),
    )
    const launchPowers = new Map([['/t.sor', 5]])
    expect(displayTrace(viewSettings({ unitDbm: true, launchPowers }), '/t.sor', stored)).toEqual(
      traceSamples([
        [0, 5],
        [100, 3],
        [200, 2],
      ]),
    )
    expect(stored).toEqual(trace)
    expect(displayTrace(viewSettings({ unitDbm: true }), '/none.sor', undefined).levels).toEqual(new Float64Array(0))
  })

  it.each([
    { name: 'before the first sample clamps', x: -5, level: -10 },
    { name: 'beyond the last sample clamps', x: 500, level: -13 },
    { name: 'at a sample', x: 100, level: -12 },
    { name: 'between samples', x: 150, level: -12.5 },
    { name: 'at the last sample', x: 200, level: -13 },
  ])('interpolation: $name', ({ x, level }) => {
    expect(interpolateLevel(x, trace)).toBeCloseTo(level, 12)
  })

  it('interpolates across a long trace, and clamps on a trace whose samples all lie at 0 m', () => {
    const long = { step: 1, levels: Float64Array.from({ length: 100001 }, (_, i) => -i / 1000) }
    expect(interpolateLevel(76543.25, long)).toBeCloseTo(-76.54325, 9)
    const stacked = { step: 0, levels: Float64Array.from([-1, -5, -6]) }
    expect(interpolateLevel(-1, stacked)).toBe(-1)
    expect(interpolateLevel(0, stacked)).toBe(-1)
    expect(interpolateLevel(10, stacked)).toBe(-6)
  })

  it.each([null, undefined, { step: 0, levels: new Float64Array(0) }])('interpolation on %s gives null, shown as "—"', (empty) => {
    expect(interpolateLevel(3, empty)).toBeNull()
    expect(formatFixed(interpolateLevel(3, empty), 2)).toBe('—')
  })
})

describe('cursorColour', () => {
  it.each([
    ['A', cursorPalette[0]],
    ['B', '#e8590c'],
    ['H', '#e67700'],
    ['I', '#1971c2'],
    ['A27', '#1971c2'],
    ['@', '#e67700'],
  ])('%s', (label, colour) => {
    expect(cursorColour(label)).toBe(colour)
  })
})

describe('viewedFiles', () => {
  it('shows the current file alone until two files are ticked, then the ticked ones in order', () => {
    const none = new Set<string>()
    expect(viewedFiles({ isComparing: false, selectedForCompare: none, currentFile: null })).toEqual([])
    expect(viewedFiles({ isComparing: false, selectedForCompare: none, currentFile: '/a.sor' })).toEqual(['/a.sor'])
    const one = new Set(['/c.sor'])
    expect(viewedFiles({ isComparing: false, selectedForCompare: one, currentFile: '/a.sor' })).toEqual(['/a.sor'])
    const two = new Set(['/c.sor', '/b.sor'])
    expect(viewedFiles({ isComparing: true, selectedForCompare: two, currentFile: '/a.sor' })).toEqual(['/c.sor', '/b.sor'])
  })
})
