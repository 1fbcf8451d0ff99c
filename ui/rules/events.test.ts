import { describe, expect, it } from 'vitest'
import {
  describeEventCode,
  eventDistanceMetres,
  fibreEndEvent,
  hiddenEventNumbers,
  isLaunchEvent,
  keyEventSlope,
  keyEventValue,
  NOT_MEASURED,
  passesThresholds,
  reflectanceValue,
  visibleKeyEvents,
} from './events'
import { linkEvents } from './linkEvents'
import { fixedParameters, keyEvent, lastKeyEvent, sorRecord, viewSettings } from './recordFixtures'
import { formatDistance } from './text'
import type { KeyEvent, SORFile } from './types'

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

describe('reflectanceValue', () => {
  it.each([
    { name: 'a reflection', stored: -52378, value: -52.378 },
    { name: 'zero is not measured', stored: 0, value: null },
    { name: 'the sentinel is not measured', stored: NOT_MEASURED, value: null },
  ])('$name', ({ stored, value }) => {
    expect(reflectanceValue(stored)).toBe(value)
  })
})

describe('fibreEndEvent', () => {
  it.each([
    {
      name: 'the first end past the start, not a ghost listed after it',
      events: [event(1, '1F9999'), event(2, '1E9999', 0, 0, 100000), event(3, '1F9999', 0, 0, 150000)],
      end: 2,
    },
    {
      name: 'a launch coded as an end is not the end',
      events: [event(1, '1E9999'), event(2, '0F9999', 0, 0, 100000)],
      end: 3,
    },
    { name: 'without an end code, the last key event', events: [event(1, '1F9999')], end: 2 },
  ])('$name', ({ events, end }) => {
    expect(fibreEndEvent(record(events))?.event_number).toBe(end)
  })

  it('is null without key events', () => {
    expect(fibreEndEvent(record(null))).toBeNull()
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
    expect(formatDistance(viewSettings(), metres)).toBe('—')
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
    expect(passesThresholds(viewSettings(), subject)).toBe(shown)
  })

  it('follows the thresholds it is given', () => {
    expect(passesThresholds(viewSettings({ lossThresholdDb: 5 }), event(1, '0F', 4999))).toBe(false)
    expect(passesThresholds(viewSettings({ lossThresholdDb: 0 }), event(1, '0F', 0))).toBe(true)
    expect(passesThresholds(viewSettings({ lossThresholdDb: 0 }), event(1, '0F', -1))).toBe(false)
    expect(passesThresholds(viewSettings({ lossThresholdDb: 0, reflectanceThresholdDb: -10 }), event(1, '1F', 0, -11000))).toBe(false)
  })
})

describe('key events', () => {
  const events = [event(1, '1F', 0, -40000, 1000), event(2, '0F', 10, 0, 2000), event(3, '1F', 0, -50000, 3000)]

  it('keeps the visible events in file order and never the last one', () => {
    expect(visibleKeyEvents(viewSettings(), record(events)).map((e) => e.event_number)).toEqual([1, 3])
    expect(visibleKeyEvents(viewSettings(), record(null))).toEqual([])
  })

  it.each([
    { name: 'the faint splice', thresholds: viewSettings(), hidden: [2] },
    { name: 'nothing under open thresholds', thresholds: viewSettings({ lossThresholdDb: -1, reflectanceThresholdDb: -100 }), hidden: [] },
    { name: 'all but the last, which is never listed', thresholds: viewSettings({ lossThresholdDb: 9, reflectanceThresholdDb: 0 }), hidden: [1, 2, 3] },
  ])('names the hidden events by their stored numbers: $name', ({ thresholds, hidden }) => {
    expect(hiddenEventNumbers(thresholds, record(events))).toEqual(hidden)
  })

  it('names hidden events as a file numbering from 0 stores them, and none without key events', () => {
    expect(hiddenEventNumbers(viewSettings(), record([event(0, '0S'), event(1, '1F', 300, -40000, 1000)]))).toEqual([0])
    expect(hiddenEventNumbers(viewSettings(), record(null))).toEqual([])
  })

  it('lists the visible events and then the last key event with distances', () => {
    const subject = record(events)
    const distances = linkEvents(viewSettings(), subject)
    expect(distances.map((entry) => entry.number)).toEqual([1, 3, 4])
    expect(distances[2].distance_m).toBeCloseTo(eventDistanceMetres(subject, 200000), 9)
    expect(linkEvents(viewSettings(), record(null))).toEqual([])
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
    expect(visibleKeyEvents(viewSettings(), subject).some((e) => isLaunchEvent(subject, e))).toBe(false)
  })
})
