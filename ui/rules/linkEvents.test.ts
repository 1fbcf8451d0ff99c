import { describe, expect, it } from 'vitest'
import { NOT_MEASURED } from './events'
import { linkEvents } from './linkEvents'
import { keyEvent, lastKeyEvent, sorRecord, viewSettings } from './recordFixtures'
import { judgedLink } from './verdictFixtures'

// At group index 1.468, 100000 units of 100 ps are 2042.183 m; 250000 are 5105.457 m.
const launch = keyEvent({
  event_number: 1,
  event_propogation_time: 100000,
  marker_location_2: 250000,
  attenuation_coefficient_lead_in_fiber: 350,
  event_loss: 123,
  event_reflectance: -45670,
  event_code: '1F9999',
})
const splice = keyEvent({ event_number: 2, event_propogation_time: 150000, event_loss: 20, event_code: '0F9999' })
const end = lastKeyEvent({
  event_number: 3,
  event_propogation_time: 250000,
  attenuation_coefficient_lead_in_fiber: 350,
  event_loss: NOT_MEASURED,
  event_reflectance: -20000,
  event_code: '1E9999',
})
const record = sorRecord({ key_events: { number_of_key_events: 3, key_events: [launch, splice], last_key_event: end } })

describe('linkEvents with the judged link', () => {
  const zeroReflectance = sorRecord({
    key_events: { number_of_key_events: 3, key_events: [launch, { ...splice, event_reflectance: 0 }], last_key_event: end },
  })
  const reason = { event: 2, distance_m: 3000, what: 'splice loss', value: 0.02, limit: 0.01, text: 'Event 2: splice loss' }
  const allShown = viewSettings({ lossThresholdDb: 0 })

  it.each([
    ['no link yet', null, [false, false, false]],
    ['a launch cord ending at event 2', judgedLink({ link_start_event: 2, link_end_event: 3 }), [true, false, false]],
    ['a link ending at event 2 (a ghost past it)', judgedLink({ link_start_event: 1, link_end_event: 2 }), [false, false, true]],
    ['bounds between events, by distance', judgedLink({ link_start_m: 2500, link_start_event: null, link_end_m: 3500, link_end_event: null }), [true, false, true]],
  ])('sets apart the events outside %s', (_name, link, outside) => {
    expect(linkEvents(allShown, record, link).map((event) => event.outsideLink)).toEqual(outside)
  })

  it('gives each event the reasons naming its place in the record, and reads a stored 0 as not measured', () => {
    const events = linkEvents(allShown, zeroReflectance, judgedLink({ verdict: 'fail', reasons: [reason] }))
    expect(events.map((event) => event.reasons)).toEqual([[], [reason], []])
    expect(events[1].reflectance).toBeNull()
    expect(linkEvents(allShown, zeroReflectance)[1].reflectance).toBeNull()
  })
})

describe('linkEvents', () => {
  it('gives the shown events in file order, then the last event, each with its values', () => {
    const [first, last] = linkEvents(viewSettings(), record)
    expect(first).toEqual({
      number: 1,
      index: 1,
      distance_m: expect.closeTo(2042.183, 3),
      markDistance_m: expect.closeTo(5105.457, 3),
      type: 'Found event - reflective',
      loss: 0.123,
      reflectance: -45.67,
      slope: 0.35,
      launch: true,
      last: false,
      outsideLink: false,
      reasons: [],
    })
    // The last event never carries the launch mark.
    expect(last).toMatchObject({ number: 3, type: 'End of fibre - reflective', loss: null, reflectance: -20, launch: false, last: true })
  })

  it.each([
    { name: 'default thresholds hide the 0.02 dB splice', shown: viewSettings(), numbers: [1, 3] },
    { name: 'a zero loss threshold shows it', shown: viewSettings({ lossThresholdDb: 0 }), numbers: [1, 2, 3] },
    { name: 'the last event stays whatever the thresholds', shown: viewSettings({ lossThresholdDb: 9, reflectanceThresholdDb: 0 }), numbers: [3] },
  ])('$name', ({ shown, numbers }) => {
    expect(linkEvents(shown, record).map((event) => event.number)).toEqual(numbers)
  })

  it('gives slopes in the display unit and none the instrument did not measure', () => {
    expect(linkEvents(viewSettings({ distanceUnit: 'mi' }), record)[0].slope).toBeCloseTo(0.563, 3)
    const unmeasured = sorRecord({
      key_events: {
        number_of_key_events: 2,
        key_events: [keyEvent({ ...launch, attenuation_coefficient_lead_in_fiber: NOT_MEASURED, event_reflectance: NOT_MEASURED })],
        last_key_event: end,
      },
    })
    expect(linkEvents(viewSettings(), unmeasured)[0]).toMatchObject({ slope: null, reflectance: null, loss: 0.123 })
  })

  it.each([
    { name: 'no record', subject: null },
    { name: 'no key events', subject: sorRecord({ key_events: null }) },
  ])('is empty for $name', ({ subject }) => {
    expect(linkEvents(viewSettings(), subject)).toEqual([])
  })
})
