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

describe('cumulative loss from the start of the link', () => {
  // 0 m, 2042.18 m, 3063.27 m and 5105.46 m; the 0.02 dB splice is hidden by the default
  // thresholds and still counts.
  const connector = keyEvent({ event_number: 1, event_loss: 500, event_reflectance: -50000, event_code: '1F9999' })
  const splice = keyEvent({ event_number: 2, event_propogation_time: 100000, attenuation_coefficient_lead_in_fiber: 350, event_loss: 100 })
  const faint = keyEvent({ event_number: 3, event_propogation_time: 150000, attenuation_coefficient_lead_in_fiber: 300, event_loss: 20 })
  const fibreEnd = lastKeyEvent({ event_number: 4, event_propogation_time: 250000, attenuation_coefficient_lead_in_fiber: 200, event_loss: 400 })
  const cable = (first = splice) =>
    sorRecord({ key_events: { number_of_key_events: 4, key_events: [connector, first, faint], last_key_event: fibreEnd } })
  // The fibre's share of each stretch: 0.35 dB/km over 2.042 km, 0.30 over 1.021, 0.20 over 2.042.
  const [toSplice, toFaint, toEnd] = [0.714764, 0.306327, 0.408437]

  it.each([
    { name: 'no link yet', record: cable(), link: null, losses: [null, null, null, null] },
    {
      // The fibre end's own loss is its fall into noise: the last figure is the judged link's loss.
      name: 'the whole fibre',
      record: cable(),
      link: judgedLink({ link_end_m: 5105.457, link_end_event: 4, fibre_end_event: 4 }),
      losses: [0.5, 0.5 + toSplice + 0.1, 0.5 + toSplice + 0.1 + toFaint + 0.02, 0.5 + toSplice + 0.1 + toFaint + 0.02 + toEnd],
    },
    {
      name: 'a launch cord ending at event 2',
      record: cable(),
      link: judgedLink({ link_start_m: 2042.183, link_start_event: 2, link_end_m: 5105.457, link_end_event: 4, fibre_end_event: 4 }),
      losses: [null, 0.1, 0.1 + toFaint + 0.02, 0.1 + toFaint + 0.02 + toEnd],
    },
    {
      name: 'bounds between events, by distance',
      record: cable(),
      link: judgedLink({ link_start_m: 1000, link_start_event: null, link_end_m: 4000, link_end_event: null, fibre_end_event: 4 }),
      losses: [null, 0.35 * 1.042183 + 0.1, 0.35 * 1.042183 + 0.1 + toFaint + 0.02, null],
    },
    {
      name: 'a loss not measured, counted as 0',
      record: cable(keyEvent({ ...splice, event_loss: NOT_MEASURED })),
      link: judgedLink({ link_end_m: 5105.457, link_end_event: 4, fibre_end_event: 4 }),
      losses: [0.5, 0.5 + toSplice, 0.5 + toSplice + toFaint + 0.02, 0.5 + toSplice + toFaint + 0.02 + toEnd],
    },
  ])('$name', ({ record: subject, link, losses }) => {
    const events = linkEvents(viewSettings({ lossThresholdDb: 0 }), subject, link)
    expect(events.map((event) => event.cumulativeLoss)).toEqual(losses.map((loss) => (loss == null ? null : expect.closeTo(loss, 5))))
  })

  it('counts the events the thresholds hide, and none past the fibre end', () => {
    const ghostly = sorRecord({
      key_events: {
        number_of_key_events: 4,
        key_events: [connector, splice, keyEvent({ ...faint, event_code: '1E9999' })],
        last_key_event: fibreEnd,
      },
    })
    const link = judgedLink({ link_end_m: 3063.27, link_end_event: 3, fibre_end_event: 3 })
    expect(linkEvents(viewSettings(), cable(), judgedLink({ link_end_m: 5105.457, link_end_event: 4, fibre_end_event: 4 })).at(-1)?.cumulativeLoss)
      .toBeCloseTo(0.5 + toSplice + 0.1 + toFaint + 0.02 + toEnd, 5)
    expect(linkEvents(viewSettings({ lossThresholdDb: 0 }), ghostly, link).map((event) => event.cumulativeLoss)).toEqual([
      0.5,
      expect.closeTo(0.5 + toSplice + 0.1, 5),
      expect.closeTo(0.5 + toSplice + 0.1 + toFaint, 5),
      null,
    ])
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
      cumulativeLoss: null,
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
