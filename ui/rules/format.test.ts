import { Settings } from 'luxon'
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { useFilesStore } from '../store/files'
import { fixedParameters, keyEvent, lastKeyEvent, sorRecord } from './recordFixtures'
import type { DistanceUnit, GraphPoint, KeyEvent, SORFile } from './types'
import {
  attenuationUnitLabel,
  baseName,
  convertAttenuation,
  convertDistance,
  cursorColour,
  cursorPalette,
  describeEventCode,
  displayGraph,
  distanceDecimals,
  eventDistanceMetres,
  eventDistances,
  formatAttenuation,
  formatDistance,
  formatDistanceValue,
  formatFixed,
  formatNumber,
  hasText,
  interpolateLevel,
  isImperialUnit,
  isLaunchEvent,
  keyEventSlope,
  keyEventValue,
  NOT_MEASURED,
  passesThresholds,
  traceLabel,
  viewedFiles,
  visibleKeyEvents,
} from './format'

vi.mock('../bridge', () => ({ invoke: vi.fn(), errorText: String }))

function event(number: number, code: string, lossMilliDb = 0, reflectanceMilliDb = 0, time = 0): KeyEvent {
  return keyEvent({
    event_number: number,
    event_propogation_time: time,
    event_loss: lossMilliDb,
    event_reflectance: reflectanceMilliDb,
    event_code: code,
  })
}

function record(events: KeyEvent[] | null, fixed: Partial<SORFile['fixed_parameters']> = {}): SORFile {
  const last = lastKeyEvent({
    event_number: events ? events.length + 1 : 1,
    event_code: '0E9999',
    event_propogation_time: 200000,
  })
  return sorRecord({
    general_parameters: null,
    supplier_parameters: null,
    fixed_parameters: fixedParameters({ group_index: 146800, actual_wavelength: 15500, date_time_stamp: 0, ...fixed }),
    key_events: events ? { number_of_key_events: events.length + 1, key_events: events, last_key_event: last } : null,
  })
}

let files: ReturnType<typeof useFilesStore>

beforeEach(() => {
  setActivePinia(createPinia())
  files = useFilesStore()
})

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
    files.setUseThousandsSeparator(grouping)
    expect(formatNumber(value, decimals)).toBe(text)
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
      files.setDistanceUnit(unit)
      files.setUseThousandsSeparator(grouping)
      expect(formatDistance(1234.5678, decimals)).toBe(text)
      expect(formatDistanceValue(1234.5678, decimals)).toBe(text.slice(0, text.lastIndexOf(' ')))
    },
  )

  it.each([null, undefined, Number.NaN, Number.NEGATIVE_INFINITY])('%s is missing', (metres) => {
    expect(formatDistance(metres)).toBe('—')
    expect(formatDistanceValue(metres)).toBe('—')
  })

  it('follows a change of unit at once', () => {
    expect(formatDistance(12345.67)).toBe('12,345.67 m')
    files.setDistanceUnit('km')
    expect(formatDistance(12345.67)).toBe('12.3457 km')
  })
})

describe('plain figures', () => {
  it.each([
    { unit: 'm', text: '0.350 dB/km' },
    { unit: 'km', text: '0.350 dB/km' },
    { unit: 'ft', text: '0.563 dB/mi' },
    { unit: 'mi', text: '0.563 dB/mi' },
  ] as { unit: DistanceUnit; text: string }[])('attenuation in $unit', ({ unit, text }) => {
    files.setDistanceUnit(unit)
    expect(formatAttenuation(0.35)).toBe(text)
  })

  it('never groups attenuation or fixed figures', () => {
    files.setUseThousandsSeparator(true)
    expect(formatAttenuation(1234.5, 1)).toBe('1234.5 dB/km')
    expect(formatFixed(-12345.678, 2)).toBe('-12345.68')
  })

  it.each([null, undefined, Number.NaN, Number.POSITIVE_INFINITY])('%s is missing', (value) => {
    expect(formatAttenuation(value)).toBe('—')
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

describe('key event values', () => {
  it.each([
    { name: 'thousandths to dB', stored: -45670, value: -45.67 },
    { name: 'zero is a value', stored: 0, value: 0 },
    { name: 'one above the sentinel is a value', stored: NOT_MEASURED + 1, value: -2147483.647 },
    { name: 'the sentinel is not measured', stored: NOT_MEASURED, value: null },
    { name: 'missing', stored: null, value: null },
  ])('$name', ({ stored, value }) => {
    expect(keyEventValue(stored)).toBe(value)
  })

  it('gives the slope in the unit, or nothing when not measured', () => {
    expect(keyEventSlope(keyEvent({ attenuation_coefficient_lead_in_fiber: 350 }), 'mi')).toBeCloseTo(0.563, 3)
    expect(keyEventSlope(keyEvent({ attenuation_coefficient_lead_in_fiber: NOT_MEASURED }), 'm')).toBeNull()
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

describe('eventDistanceMetres', () => {
  it('converts one-way travel time with the group index', () => {
    expect(eventDistanceMetres(record([]), 100000)).toBeCloseTo(2042.18, 2)
  })

  it.each([
    { name: 'group index 0', subject: record([], { group_index: 0 }) },
    { name: 'no fixed parameters', subject: { ...record([]), fixed_parameters: null } },
    { name: 'no record', subject: null },
  ])('$name gives no finite distance', ({ subject }) => {
    const metres = eventDistanceMetres(subject, 100000)
    expect(Number.isFinite(metres)).toBe(false)
    expect(formatDistance(metres)).toBe('—')
  })
})

describe('describeEventCode', () => {
  it.each([
    ['0F9999', 'Found event - non-reflective'],
    ['1A', 'Added event - reflective'],
    ['2M', 'Moved event - saturated or clipped reflection'],
    ['0E', 'End of fibre - non-reflective'],
    ['1O', 'No end of fibre found - out of range - reflective'],
    ['1X', ' - reflective'],
    ['9F', 'Found event'],
    ['', ''],
  ])('%s', (code, words) => {
    expect(describeEventCode(code)).toBe(words)
  })
})

describe('passesThresholds', () => {
  it.each([
    { name: 'no event', subject: null, shown: true },
    { name: 'empty code', subject: event(1, '', -5000), shown: true },
    { name: 'blank code', subject: event(1, '  ', -5000), shown: true },
    { name: 'end of fibre far below the loss threshold', subject: event(1, '0E', -9000), shown: true },
    { name: 'out of range filtered like any other', subject: event(1, '0O', 10), shown: false },
    { name: 'reflective above', subject: event(1, '1F', 0, -45000), shown: true },
    { name: 'reflective below', subject: event(1, '1F', 0, -70000), shown: false },
    { name: 'reflective exactly at the threshold', subject: event(1, '1F', 0, -65000), shown: true },
    { name: 'saturated uses reflectance', subject: event(1, '2F', 0, -60000), shown: true },
    { name: 'reflective with its reflectance not measured, as if missing', subject: event(1, '1F', 0, NOT_MEASURED), shown: true },
    { name: 'non-reflective with its loss not measured, as if missing', subject: event(1, '0F', NOT_MEASURED), shown: false },
    { name: 'non-reflective exactly at the threshold', subject: event(1, '0F', 50), shown: true },
    { name: 'non-reflective just below', subject: event(1, '0F', 49), shown: false },
    { name: 'a gain under a positive threshold', subject: event(1, '0F', -100), shown: false },
    { name: 'unknown first character uses loss', subject: event(1, 'XF', 60), shown: true },
  ])('$name', ({ subject, shown }) => {
    expect(passesThresholds(subject)).toBe(shown)
  })

  it('follows the store thresholds', () => {
    files.setLossThreshold(5)
    expect(passesThresholds(event(1, '0F', 4999))).toBe(false)
    files.setLossThreshold(0)
    expect(passesThresholds(event(1, '0F', 0))).toBe(true)
    expect(passesThresholds(event(1, '0F', -1))).toBe(false)
    files.setReflectanceThreshold(-10)
    expect(passesThresholds(event(1, '1F', 0, -11000))).toBe(false)
  })
})

describe('key events', () => {
  const events = [event(1, '1F', 0, -40000, 1000), event(2, '0F', 10, 0, 2000), event(3, '1F', 0, -50000, 3000)]

  it('keeps the visible events in file order and never the last one', () => {
    expect(visibleKeyEvents(record(events)).map((e) => e.event_number)).toEqual([1, 3])
    expect(visibleKeyEvents(record(null))).toEqual([])
  })

  it('lists the visible events and then the last key event with distances', () => {
    const subject = record(events)
    const distances = eventDistances(subject)
    expect(distances.map((entry) => entry.event.event_number)).toEqual([1, 3, 4])
    expect(distances[2].distance_m).toBeCloseTo(eventDistanceMetres(subject, 200000), 9)
    expect(eventDistances(record(null))).toEqual([])
  })

  it.each([
    { name: 'first reflective event', events, number: 1, launch: true },
    { name: 'a later reflective event', events, number: 3, launch: false },
    { name: 'a non-reflective event', events, number: 2, launch: false },
    {
      name: 'saturated events never count',
      events: [event(1, '2F'), event(2, '0F'), event(3, '2F')],
      number: 1,
      launch: false,
    },
  ])('launch mark: $name', ({ events: list, number, launch }) => {
    const subject = record(list)
    const candidate = list.find((e) => e.event_number === number)
    expect(isLaunchEvent(subject, candidate)).toBe(launch)
  })

  it('marks no shown event when the first reflective one is hidden', () => {
    const list = [event(1, '1F', 0, -80000), event(2, '1F', 0, -40000)]
    const subject = record(list)
    expect(visibleKeyEvents(subject).some((e) => isLaunchEvent(subject, e))).toBe(false)
  })
})

describe('traces', () => {
  const graph: GraphPoint[] = [
    [0, -10],
    [100, -12],
    [200, -13],
  ]

  afterEach(() => {
    Settings.defaultZone = 'system'
  })

  it.each([
    { name: 'wavelength and time', fixed: { actual_wavelength: 15500, date_time_stamp: 3600 * 14 + 300 }, label: '1550nm · 14:05' },
    { name: 'fractional wavelength', fixed: { actual_wavelength: 13105, date_time_stamp: 0 }, label: '1310.5nm' },
    { name: 'no wavelength', fixed: { actual_wavelength: 0, date_time_stamp: 60 }, label: 'trace.sor · 00:01' },
  ])('label: $name', ({ fixed, label }) => {
    Settings.defaultZone = 'UTC'
    files.files.set('/d/trace.sor', record([], fixed))
    expect(traceLabel('/d/trace.sor')).toBe(label)
  })

  it('labels a file whose record has not arrived by its base name', () => {
    expect(traceLabel('/d/late.sor')).toBe('late.sor')
  })

  it('shifts the trace into dBm only while the switch is on', () => {
    files.summaryData.set('/t.sor', { graph })
    expect(displayGraph('/t.sor')).toEqual(graph)
    files.setUnitDbm(true)
    expect(displayGraph('/t.sor')).toEqual([
      [0, 0],
      [100, -2],
      [200, -3],
    ])
    files.setLaunchPower('/t.sor', 5)
    expect(displayGraph('/t.sor')).toEqual([
      [0, 5],
      [100, 3],
      [200, 2],
    ])
    expect(files.summaryData.get('/t.sor')?.graph).toEqual(graph)
    expect(displayGraph('/none.sor')).toEqual([])
  })

  it.each([
    { name: 'before the first sample clamps', x: -5, level: -10 },
    { name: 'beyond the last sample clamps', x: 500, level: -13 },
    { name: 'at a sample', x: 100, level: -12 },
    { name: 'between samples', x: 150, level: -12.5 },
    { name: 'at the last sample', x: 200, level: -13 },
  ])('interpolation: $name', ({ x, level }) => {
    expect(interpolateLevel(x, graph)).toBeCloseTo(level, 12)
  })

  it('interpolates across a long trace and at repeated distances', () => {
    const long: GraphPoint[] = Array.from({ length: 100001 }, (_, i) => [i, -i / 1000])
    expect(interpolateLevel(76543.25, long)).toBeCloseTo(-76.54325, 9)
    const repeated: GraphPoint[] = [
      [0, 0],
      [10, -1],
      [10, -5],
      [20, -6],
    ]
    expect(interpolateLevel(10, repeated)).toBe(-5)
    expect(interpolateLevel(15, repeated)).toBeCloseTo(-5.5, 12)
  })

  it.each([null, undefined, []])('interpolation on %s gives null, shown as "—"', (empty) => {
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
    expect(viewedFiles()).toEqual([])
    files.setCurrentFile('/a.sor')
    expect(viewedFiles()).toEqual(['/a.sor'])
    files.toggleCompare('/c.sor')
    expect(viewedFiles()).toEqual(['/a.sor'])
    files.toggleCompare('/b.sor')
    expect(viewedFiles()).toEqual(['/c.sor', '/b.sor'])
  })
})
