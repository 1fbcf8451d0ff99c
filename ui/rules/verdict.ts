// Verdicts as the native judge gives them: the link between the launch and receive cords, its
// pass or fail against the acceptance limits, and the reasons. The page shows these and never
// decides a verdict itself; this is the one place its words and the judging arguments are made.
import { MISSING } from './text'

/** A verdict as the native side writes it; null where nothing could be judged. */
export type VerdictWord = 'pass' | 'fail'

/** One figure over its limit. */
export interface VerdictReason {
  /** 1-based event number (the record's order for a trace, the rows' order for a pair); null for a link limit. */
  event: number | null
  distance_m: number | null
  /** "splice loss", "connector loss", "reflectance", "link loss" or "attenuation". */
  what: string
  value: number
  limit: number
  /** The whole sentence, e.g. "Event 7 at 37,718.79 m: splice loss 0.222 dB > 0.20 dB". */
  text: string
}

/** The judged link as a table row and a pair's analysis both carry it; figures null without a link. */
export interface JudgedLink {
  link_start_m: number | null
  link_end_m: number | null
  link_length_m: number | null
  link_loss_db: number | null
  link_attenuation_db_per_km: number | null
  /** 1-based numbers of the events bounding the link; null for a bound between events. */
  link_start_event: number | null
  link_end_event: number | null
  /** 1-based number of the fibre end event. */
  fibre_end_event: number | null
  verdict: VerdictWord | null
  reasons: VerdictReason[]
  warnings: string[]
}

/** The acceptance limits in dB (dB/km for the attenuation); a link limit of null is off. */
export interface AcceptanceLimits {
  maxNonReflectiveLossDb: number
  maxReflectiveLossDb: number
  maxReflectanceDb: number
  maxLinkLossDb: number | null
  maxAttenuationDbPerKm: number | null
}

export const DEFAULT_ACCEPTANCE_LIMITS: Readonly<AcceptanceLimits> = {
  maxNonReflectiveLossDb: 0.3,
  maxReflectiveLossDb: 0.75,
  maxReflectanceDb: -35,
  maxLinkLossDb: null,
  maxAttenuationDbPerKm: null,
}

/** What every verdict is judged by: the cords (metres, 0 for none), the limits and their set's name. */
export interface JudgingSettings {
  launchCordM: number
  receiveCordM: number
  limits: AcceptanceLimits
  /** The chosen limit set's name; null for limits not saved under a name. */
  limitsName: string | null
}

/** The judging arguments `get_trace_table` and `analyse_bidirectional` both take. */
export function judgingArguments(judging: JudgingSettings): Record<string, unknown> {
  const { limits } = judging
  return {
    launch_cord_m: judging.launchCordM,
    receive_cord_m: judging.receiveCordM,
    max_non_reflective_loss_db: limits.maxNonReflectiveLossDb,
    max_reflective_loss_db: limits.maxReflectiveLossDb,
    max_reflectance_db: limits.maxReflectanceDb,
    max_link_loss_db: limits.maxLinkLossDb,
    max_attenuation_db_per_km: limits.maxAttenuationDbPerKm,
    ...(judging.limitsName == null ? {} : { limits_name: judging.limitsName }),
  }
}

/** The verdict as a word, so that a fail never depends on colour alone; "—" where nothing was judged. */
export function verdictText(verdict: VerdictWord | null): string {
  if (verdict == null) return MISSING
  return verdict === 'pass' ? 'pass' : 'FAIL'
}
