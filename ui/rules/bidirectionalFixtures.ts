// A small reply of `analyse_bidirectional` for tests: a connector both directions saw, a splice
// showing a gainer from B, a splice only B saw whose loss fails, and the fibre's end.
import type { BidirectionalResult } from './bidirectional'

export function bidirectionalReply(): BidirectionalResult {
  return {
    events: [
      {
        position_m: 0,
        kind: 'Found event - reflective',
        loss_a_to_b_db: 0.5,
        loss_b_to_a_db: 0.3,
        loss_average_db: 0.4,
        reflectance_a_to_b_db: -50.5,
        reflectance_b_to_a_db: -48.25,
        seen_from: 'both',
        pass: true,
      },
      {
        position_m: 4000.0237567,
        kind: 'Found event - non-reflective',
        loss_a_to_b_db: 0.45,
        loss_b_to_a_db: -0.05,
        loss_average_db: 0.2,
        reflectance_a_to_b_db: null,
        reflectance_b_to_a_db: null,
        seen_from: 'both',
        pass: true,
      },
      {
        position_m: 7250.5,
        kind: 'Found event - non-reflective',
        loss_a_to_b_db: null,
        loss_b_to_a_db: 0.412,
        loss_average_db: null,
        reflectance_a_to_b_db: null,
        reflectance_b_to_a_db: null,
        seen_from: 'b_to_a',
        pass: false,
      },
      {
        position_m: 12345.678,
        kind: 'End of fibre - reflective',
        loss_a_to_b_db: 0,
        loss_b_to_a_db: 0,
        loss_average_db: 0,
        reflectance_a_to_b_db: -40,
        reflectance_b_to_a_db: -41.5,
        seen_from: 'both',
        pass: true,
      },
    ],
    link: {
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
  }
}
