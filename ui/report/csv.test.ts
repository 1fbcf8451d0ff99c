import { describe, expect, it } from 'vitest'
import { NOT_MEASURED } from '../rules/events'
import { readCaseTable } from '../rules/caseTables'
import { csvField, eventsCsv } from './csv'
import { fixedParameters, keyEvent, lastKeyEvent, sorRecord, viewSettings } from '../rules/recordFixtures'

// At group index 1.468, 100000 and 250000 units of 100 ps are 2042.183 m and 5105.457 m.
const launch = keyEvent({
  event_number: 1,
  event_propogation_time: 100000,
  attenuation_coefficient_lead_in_fiber: 350,
  event_loss: 123,
  event_reflectance: -45670,
  event_code: '1F9999',
})
const end = lastKeyEvent({
  event_number: 3,
  event_propogation_time: 250000,
  attenuation_coefficient_lead_in_fiber: 350,
  event_loss: 21,
  event_reflectance: -20000,
  event_code: '0E9999',
})
const record = sorRecord({ key_events: { number_of_key_events: 3, key_events: [launch], last_key_event: end } })

// A reflectance threshold above the launch event's -45.67 dB hides it.
const launchHidden = viewSettings({ reflectanceThresholdDb: -10 })

interface FieldCase {
  name: string
  text: string | null
  field: string
}

describe('csvField', () => {
  const shared = readCaseTable<{ fields: FieldCase[] }>('csv_fields.json').fields

  it('has shared cases', () => {
    expect(shared.length).toBeGreaterThan(0)
  })

  it.each(shared)('shared case: $name', ({ text, field }) => {
    expect(csvField(text)).toBe(field)
  })

  it.each([
    { name: 'number as text', value: 12, expected: '12' },
    { name: 'undefined empty', value: undefined, expected: '' },
  ])('$name', ({ value, expected }) => {
    expect(csvField(value)).toBe(expected)
  })
})

describe('eventsCsv', () => {
  it('writes the header, the shown events and the last event with an empty slope, ending in a line feed', () => {
    expect(eventsCsv(viewSettings(), record)).toBe(
      'Event#,Distance (m),Type,Loss (dB),Reflectance (dB),Slope (dB/km)\n' +
        '1,2042.183,Found event - reflective,0.123,-45.67,0.350\n' +
        '3,5105.457,End of fibre - non-reflective,0.021,-20.00,\n',
    )
  })

  it.each([
    { unit: 'km', header: 'Distance (km)', slopeHeader: 'Slope (dB/km)', distance: '2.042', slope: '0.350' },
    { unit: 'ft', header: 'Distance (ft)', slopeHeader: 'Slope (dB/mi)', distance: '6700.076', slope: '0.563' },
    { unit: 'mi', header: 'Distance (mi)', slopeHeader: 'Slope (dB/mi)', distance: '1.269', slope: '0.563' },
  ] as const)('in $unit distances have 3 decimals and no grouping', ({ unit, header, slopeHeader, distance, slope }) => {
    const [head, first] = eventsCsv(viewSettings({ distanceUnit: unit }), record)!.split('\n')
    expect(head.split(',')).toEqual(['Event#', header, 'Type', 'Loss (dB)', 'Reflectance (dB)', slopeHeader])
    expect(first.split(',')).toEqual(['1', distance, 'Found event - reflective', '0.123', '-45.67', slope])
  })

  it('leaves out events the thresholds hide but always ends with the last event', () => {
    expect(eventsCsv(launchHidden, record)).toBe(
      'Event#,Distance (m),Type,Loss (dB),Reflectance (dB),Slope (dB/km)\n' +
        '3,5105.457,End of fibre - non-reflective,0.021,-20.00,\n',
    )
  })

  it('leaves a distance empty when the group index gives none', () => {
    const broken = sorRecord({ ...record, fixed_parameters: fixedParameters({ group_index: 0 }) })
    expect(eventsCsv(launchHidden, broken)!.split('\n')[1]).toBe('3,,End of fibre - non-reflective,0.021,-20.00,')
  })

  it('leaves values the instrument did not measure empty', () => {
    const unmeasured = keyEvent({ ...launch, event_code: '0F9999', event_reflectance: NOT_MEASURED, attenuation_coefficient_lead_in_fiber: NOT_MEASURED })
    const last = lastKeyEvent({ ...end, event_loss: NOT_MEASURED, event_reflectance: NOT_MEASURED })
    const csv = eventsCsv(viewSettings(), sorRecord({ key_events: { number_of_key_events: 2, key_events: [unmeasured], last_key_event: last } }))
    expect(csv!.split('\n').slice(1)).toEqual([
      '1,2042.183,Found event - non-reflective,0.123,,',
      '3,5105.457,End of fibre - non-reflective,,,',
      '',
    ])
  })

  it('gives nothing for a record without key events', () => {
    expect(eventsCsv(viewSettings(), sorRecord({ key_events: null }))).toBeNull()
  })
})
