import { Settings } from 'luxon'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { NOT_MEASURED } from '../rules/events'
import { acquiredText, equipmentText, reportFields } from './reportFields'
import { fixedParameters, generalParameters, keyEvent, lastKeyEvent, sorRecord, supplierParameters } from '../rules/recordFixtures'

const berlin = 'Europe/Berlin'
let zone: typeof Settings.defaultZone

beforeEach(() => {
  zone = Settings.defaultZone
  Settings.defaultZone = berlin
})
afterEach(() => {
  Settings.defaultZone = zone
})

describe('reportFields', () => {
  it('is absent until the record has arrived', () => {
    expect(reportFields(null)).toBeNull()
    expect(reportFields(undefined)).toBeNull()
  })

  it('reads every block in its raw units', () => {
    const record = sorRecord({
      general_parameters: generalParameters({
        cable_id: 'C-7',
        fiber_id: 'F12',
        originating_location: 'Hub',
        terminating_location: 'Cabinet 4',
        operator: 'JD',
      }),
      fixed_parameters: fixedParameters({
        date_time_stamp: 1709644020, // 2024-03-05 13:07 UTC
        actual_wavelength: 13105,
        pulse_widths_used: [275, 1000],
        averaging_time: 45,
        acquisition_range: 100000,
        group_index: 146800,
        backscatter_coefficient: 802,
      }),
      key_events: {
        number_of_key_events: 3,
        key_events: [keyEvent(), keyEvent({ event_number: 2 })],
        last_key_event: lastKeyEvent({ end_to_end_loss: 4321, optical_return_loss: 38215, event_propogation_time: 100000 }),
      },
    })
    const fields = reportFields(record)!
    expect(fields).toMatchObject({
      cable: 'C-7',
      fibre: 'F12',
      origin: 'Hub',
      termination: 'Cabinet 4',
      operator: 'JD',
      acquired: '2024-03-05 14:07 UTC+0100',
      wavelength: '1310.5',
      pulseWidth: '275',
      averagingTime: '45',
      indexOfRefraction: '1.46800',
      scatter: '80.2',
      linkLoss: '4.321',
      linkReturnLoss: '38.22',
      eventCount: 3,
    })
    expect(fields.range).toBeCloseTo(2042.18, 2)
    expect(fields.fibreEnd).toBeCloseTo(2042.18, 2)
  })

  it('shows the em dash for missing general parameters, fixed parameters and key events', () => {
    const fields = reportFields(
      sorRecord({ general_parameters: null, fixed_parameters: null, key_events: null, supplier_parameters: null }),
    )!
    expect(fields).toEqual({
      cable: '—',
      fibre: '—',
      origin: '—',
      termination: '—',
      operator: '—',
      acquired: '—',
      wavelength: '',
      pulseWidth: '',
      range: null,
      averagingTime: '',
      indexOfRefraction: '—',
      scatter: '—',
      supplier: '',
      mainframe: '',
      mainframeSerial: '',
      module: '',
      moduleSerial: '',
      linkLoss: '—',
      linkReturnLoss: '—',
      fibreEnd: null,
      eventCount: 0,
    })
  })

  it.each([
    { name: 'empty', text: '' },
    { name: 'blank', text: ' ' },
    { name: 'blanks and a tab', text: '  \t ' },
  ])('treats $name identification texts as missing', ({ text }) => {
    const general = generalParameters({ cable_id: text, fiber_id: text, originating_location: text, terminating_location: text, operator: text })
    const fields = reportFields(sorRecord({ general_parameters: general }))!
    expect([fields.cable, fields.fibre, fields.origin, fields.termination, fields.operator]).toEqual(['—', '—', '—', '—', '—'])
  })

  it('shows the em dash for end-to-end figures the instrument did not measure', () => {
    const last = lastKeyEvent({ end_to_end_loss: NOT_MEASURED, optical_return_loss: NOT_MEASURED })
    const fields = reportFields(sorRecord({ key_events: { number_of_key_events: 1, key_events: [], last_key_event: last } }))!
    expect([fields.linkLoss, fields.linkReturnLoss]).toEqual(['—', '—'])
  })

  it('counts every key event whatever the thresholds, the last one included', () => {
    const events = [keyEvent({ event_loss: -5 }), keyEvent({ event_number: 2 }), keyEvent({ event_number: 3 })]
    const record = sorRecord({ key_events: { number_of_key_events: 4, key_events: events, last_key_event: lastKeyEvent() } })
    expect(reportFields(record)!.eventCount).toBe(4)
  })
})

describe('acquiredText', () => {
  it('is missing without fixed parameters', () => {
    expect(acquiredText(null)).toBe('—')
  })

  it.each([
    { name: 'zero stamp', stamp: 0, zone: berlin, expected: '—' },

    { name: 'winter offset', stamp: 1709644020, zone: berlin, expected: '2024-03-05 14:07 UTC+0100' },
    { name: 'summer offset', stamp: 1720184820, zone: berlin, expected: '2024-07-05 15:07 UTC+0200' },
    { name: 'zero offset', stamp: 1709644020, zone: 'UTC', expected: '2024-03-05 13:07 UTC+0000' },
    { name: 'negative offset', stamp: 1709644020, zone: 'America/New_York', expected: '2024-03-05 08:07 UTC-0500' },
  ])('$name', ({ stamp, zone, expected }) => {
    Settings.defaultZone = zone
    expect(acquiredText(fixedParameters({ date_time_stamp: stamp }))).toBe(expected)
  })
})

describe('equipmentText', () => {
  const equipment = (fields: Partial<ReturnType<typeof supplierParameters>>) =>
    equipmentText(reportFields(sorRecord({ supplier_parameters: supplierParameters(fields) }))!)

  it.each([
    {
      name: 'every field',
      fields: { supplier_name: 'ACME', otdr_mainframe_id: 'M1', otdr_mainframe_sn: '123', optical_module_id: 'X2', optical_module_sn: '9' },
      expected: 'ACME M1 (S/N 123) / X2 (S/N 9)',
    },
    { name: 'all empty is empty', fields: {}, expected: '' },
    { name: 'no serials', fields: { supplier_name: 'ACME', otdr_mainframe_id: 'M1', optical_module_id: 'X2' }, expected: 'ACME M1 / X2' },
    { name: 'module serial without module', fields: { supplier_name: 'ACME', optical_module_sn: '9' }, expected: 'ACME / (S/N 9)' },
    {
      name: 'blank mainframe and serial, as EXFO writes them',
      fields: { supplier_name: 'ZDB', otdr_mainframe_id: ' ', otdr_mainframe_sn: ' ', optical_module_id: 'FTBx-730D-SM3', optical_module_sn: '1882155' },
      expected: 'ZDB / FTBx-730D-SM3 (S/N 1882155)',
    },
    { name: 'no supplier', fields: { otdr_mainframe_id: 'M1', optical_module_id: 'X2', optical_module_sn: '9' }, expected: 'M1 / X2 (S/N 9)' },
    { name: 'padded names', fields: { supplier_name: ' ACME ', otdr_mainframe_id: 'M1 ', optical_module_id: ' X2', optical_module_sn: ' 9 ' }, expected: 'ACME M1 / X2 (S/N 9)' },
    { name: 'blank module and serial', fields: { supplier_name: 'ACME', otdr_mainframe_id: 'M1', optical_module_id: '  ', optical_module_sn: ' ' }, expected: 'ACME M1' },
  ])('$name', ({ fields, expected }) => {
    expect(equipment(fields)).toBe(expected)
  })

  it('reads as empty supplier fields when the supplier block is missing', () => {
    expect(equipmentText(reportFields(sorRecord({ supplier_parameters: null }))!)).toBe('')
  })
})
