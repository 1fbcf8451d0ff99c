// A small reply of `analyse_bidirectional` for tests: a connector both directions saw, a splice
// showing a gainer from B, a splice only B saw whose loss fails, and the fibre's end; every
// figure the instruments'. Then the same pair as an analysis that measures on the trace gives it,
// and as one that never does, without the members that say where a figure comes from.
import type { AlignedEvent, BidirectionalResult } from './bidirectional'
import { judgedLink } from './verdictFixtures'

export function bidirectionalReply(): BidirectionalResult {
  return {
    events: [
      {
        position_m: 0,
        position_a_to_b_m: 0,
        position_b_to_a_m: 0,
        kind: 'Found event - reflective',
        loss_a_to_b_db: 0.5,
        loss_b_to_a_db: 0.3,
        loss_average_db: 0.4,
        loss_a_to_b_source: 'instrument',
        loss_b_to_a_source: 'instrument',
        unmeasured_reason: null,
        reflectance_a_to_b_db: -50.5,
        reflectance_b_to_a_db: -48.25,
        event_a: 1,
        event_b: 4,
        in_link: true,
        verdict: 'pass',
        reasons: [],
        seen_from: 'both',
        pass: true,
      },
      {
        position_m: 4000.0237567,
        position_a_to_b_m: 3998.0237567,
        position_b_to_a_m: 4002.0237567,
        kind: 'Found event - non-reflective',
        loss_a_to_b_db: 0.45,
        loss_b_to_a_db: -0.05,
        loss_average_db: 0.2,
        loss_a_to_b_source: 'instrument',
        loss_b_to_a_source: 'instrument',
        unmeasured_reason: null,
        reflectance_a_to_b_db: null,
        reflectance_b_to_a_db: null,
        event_a: 2,
        event_b: 3,
        in_link: true,
        verdict: 'pass',
        reasons: [],
        seen_from: 'both',
        pass: true,
      },
      {
        position_m: 7250.5,
        position_a_to_b_m: null,
        position_b_to_a_m: 7250.5,
        kind: 'Found event - non-reflective',
        loss_a_to_b_db: null,
        loss_b_to_a_db: 0.412,
        loss_average_db: null,
        loss_a_to_b_source: null,
        loss_b_to_a_source: 'instrument',
        unmeasured_reason: null,
        reflectance_a_to_b_db: null,
        reflectance_b_to_a_db: null,
        event_a: null,
        event_b: 2,
        in_link: true,
        verdict: 'fail',
        reasons: [],
        seen_from: 'b_to_a',
        pass: false,
      },
      {
        position_m: 12345.678,
        position_a_to_b_m: 12345.678,
        position_b_to_a_m: 12345.678,
        kind: 'End of fibre - reflective',
        loss_a_to_b_db: 0,
        loss_b_to_a_db: 0,
        loss_average_db: 0,
        loss_a_to_b_source: 'instrument',
        loss_b_to_a_source: 'instrument',
        unmeasured_reason: null,
        reflectance_a_to_b_db: -40,
        reflectance_b_to_a_db: -41.5,
        event_a: 4,
        event_b: 1,
        in_link: true,
        verdict: null,
        reasons: [],
        seen_from: 'both',
        pass: true,
      },
    ],
    link: {
      ...judgedLink({
        link_end_m: 12345.089,
        link_length_m: 12345.089,
        link_loss_db: 4.6,
        link_attenuation_db_per_km: 4.6 / 12.345089,
        link_end_event: 4,
        fibre_end_event: 4,
        verdict: 'fail',
      }),
      fibre_end_event_a: 4,
      fibre_end_event_b: 4,
      length_a_to_b_m: 12345.678,
      length_b_to_a_m: 12344.5,
      length_difference_m: 1.178,
      end_to_end_loss_a_to_b_db: 4.5,
      end_to_end_loss_b_to_a_db: 4.7,
      end_to_end_loss_average_db: 4.6,
      optical_return_loss_a_to_b_db: 32.15,
      optical_return_loss_b_to_a_db: null,
      sections: [
        {
          from_m: 0,
          to_m: 4000.0237567,
          attenuation_a_to_b_db_per_km: 0.35,
          attenuation_b_to_a_db_per_km: 0.33,
          attenuation_average_db_per_km: 0.34,
        },
        {
          from_m: 4000.0237567,
          to_m: 7250.5,
          attenuation_a_to_b_db_per_km: null,
          attenuation_b_to_a_db_per_km: 0.36,
          attenuation_average_db_per_km: null,
        },
      ],
      pass: false,
    },
    tolerance_m: 61.72839,
    limits_name: null,
  }
}

/**
 * The pair as an analysis that measures the silent direction on its own trace answers it: the
 * splice only B reported is measured on A's trace too, so it has an average; a splice only A
 * reported could not be measured on B's trace, so it stays one-way with the reason.
 */
export function measuredOnTraceReply(): BidirectionalResult {
  const reply = bidirectionalReply()
  const [connector, gainer, onlyB, end] = reply.events
  const measuredOnA: AlignedEvent = { ...onlyB, loss_a_to_b_db: 0.388, loss_a_to_b_source: 'trace', loss_average_db: 0.4 }
  const oneWay: AlignedEvent = {
    ...gainer,
    position_m: 9870.25,
    position_a_to_b_m: 9870.25,
    position_b_to_a_m: null,
    loss_a_to_b_db: 0.12,
    loss_b_to_a_db: null,
    loss_average_db: null,
    loss_b_to_a_source: null,
    unmeasured_reason: "B's trace is in its noise there",
    seen_from: 'a_to_b',
    event_a: 3,
    event_b: null,
  }
  return { ...reply, events: [connector, gainer, measuredOnA, oneWay, end] }
}

const SOURCE_MEMBERS = ['position_a_to_b_m', 'position_b_to_a_m', 'loss_a_to_b_source', 'loss_b_to_a_source', 'unmeasured_reason'] as const

/** The reply of an analysis that never measures on the trace: its figures are the instruments'. */
export function instrumentOnlyReply(): BidirectionalResult {
  const reply = bidirectionalReply()
  const events = reply.events.map((event) => {
    const instrumentFigures = { ...event }
    for (const member of SOURCE_MEMBERS) delete instrumentFigures[member]
    return instrumentFigures
  })
  return { ...reply, events }
}
