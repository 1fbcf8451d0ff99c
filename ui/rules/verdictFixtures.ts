// A judged link for tests: a link of 10 km from the launch to the fibre end that passes, with the
// given fields changed.
import type { JudgedLink } from './verdict'

export function judgedLink(fields: Partial<JudgedLink> = {}): JudgedLink {
  return {
    link_start_m: 0,
    link_end_m: 10000,
    link_length_m: 10000,
    link_loss_db: 2.5,
    link_attenuation_db_per_km: 0.25,
    link_start_event: 1,
    link_end_event: 3,
    fibre_end_event: 3,
    verdict: 'pass',
    reasons: [],
    warnings: [],
    ...fields,
  }
}
