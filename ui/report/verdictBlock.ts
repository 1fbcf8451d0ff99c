// The verdict as a report shows it: one line with the word and the limit set, the cords, the
// limits, the link between the cords, and why it failed. The verdict itself is the native
// judge's, as the traces table row or the pair's analysis carries it; nothing here decides one.
import type { DistanceSettings } from '../rules/settings'
import { formatAttenuation, formatDistance, formatFixed } from '../rules/text'
import type { TableEntry } from '../rules/traceTable'
import { convertDistance } from '../rules/units'
import { verdictText, type JudgedLink, type JudgingSettings } from '../rules/verdict'

/** A judged link with the name of the limit set it was judged by (null for limits not saved). */
export interface NamedJudgedLink extends JudgedLink {
  limits_name: string | null
}

/** The name a verdict gives limits that were not saved under a name. */
export const CUSTOM_LIMITS = 'custom'

export interface VerdictBlock {
  /** False only for a fail, so that a report can set a fail apart. */
  pass: boolean
  /** "FAIL — limits: Acme 2024"; "—" alone when nothing was judged. */
  result: string
  /** "Result: FAIL — limits: Acme 2024". */
  line: string
  /** "Launch cord 1,000 m · Receive cord 1,000 m", or "none". */
  cords: string
  /** The limits every event is judged by. */
  eventLimits: string
  /** The link limits that are set; null when neither is. */
  linkLimits: string | null
  /** Where the link runs, how long it is and what it loses; "none" when the cords leave none. */
  link: string
  reasons: string[]
  warnings: string[]
}

// A cord is a length the user typed: shown as typed, without decimals it does not have.
function cordText(settings: DistanceSettings, metres: number): string {
  const converted = convertDistance(metres, settings.distanceUnit)
  const whole = converted != null && Number.isInteger(Math.round(converted * 1e6) / 1e6)
  return formatDistance(settings, metres, whole ? 0 : undefined)
}

export function cordsText(settings: DistanceSettings, judging: Pick<JudgingSettings, 'launchCordM' | 'receiveCordM'>): string {
  const { launchCordM, receiveCordM } = judging
  if (launchCordM <= 0 && receiveCordM <= 0) return 'none'
  const cord = (metres: number) => (metres > 0 ? cordText(settings, metres) : 'none')
  return `Launch cord ${cord(launchCordM)} · Receive cord ${cord(receiveCordM)}`
}

export function eventLimitsText(judging: Pick<JudgingSettings, 'limits'>): string {
  const { limits } = judging
  return [
    `Splice loss ≤ ${formatFixed(limits.maxNonReflectiveLossDb, 2)} dB`,
    `Connector loss ≤ ${formatFixed(limits.maxReflectiveLossDb, 2)} dB`,
    `Reflectance ≤ ${formatFixed(limits.maxReflectanceDb, 1)} dB`,
  ].join(' · ')
}

export function linkLimitsText(settings: DistanceSettings, judging: Pick<JudgingSettings, 'limits'>): string | null {
  const { maxLinkLossDb, maxAttenuationDbPerKm } = judging.limits
  const parts = [
    ...(maxLinkLossDb == null ? [] : [`Link loss ≤ ${formatFixed(maxLinkLossDb, 2)} dB`]),
    ...(maxAttenuationDbPerKm == null ? [] : [`Attenuation ≤ ${formatAttenuation(settings, maxAttenuationDbPerKm)}`]),
  ]
  return parts.length === 0 ? null : parts.join(' · ')
}

/** The limits with the set's name: "Acme 2024: Splice loss ≤ 0.30 dB · …". */
export function limitsText(settings: DistanceSettings, judging: JudgingSettings): string {
  const limits = [eventLimitsText(judging), linkLimitsText(settings, judging)].filter((part) => part != null).join(' · ')
  return `${judging.limitsName ?? CUSTOM_LIMITS}: ${limits}`
}

function linkText(settings: DistanceSettings, judged: JudgedLink): string {
  if (judged.link_start_m == null || judged.link_end_m == null) return 'none'
  return [
    `${formatDistance(settings, judged.link_start_m)} – ${formatDistance(settings, judged.link_end_m)}`,
    `length ${formatDistance(settings, judged.link_length_m)}`,
    `loss ${formatFixed(judged.link_loss_db, 3)} dB`,
    `attenuation ${formatAttenuation(settings, judged.link_attenuation_db_per_km)}`,
  ].join(', ')
}

export function verdictBlock(settings: DistanceSettings, judging: JudgingSettings, judged: NamedJudgedLink): VerdictBlock {
  // Nothing judged was judged by no limits.
  const word = verdictText(judged.verdict)
  const result = judged.verdict == null ? word : `${word} — limits: ${judged.limits_name ?? CUSTOM_LIMITS}`
  return {
    pass: judged.verdict !== 'fail',
    result,
    line: `Result: ${result}`,
    cords: cordsText(settings, judging),
    eventLimits: eventLimitsText(judging),
    linkLimits: linkLimitsText(settings, judging),
    link: linkText(settings, judged),
    reasons: judged.reasons.map((reason) => reason.text),
    warnings: [...judged.warnings],
  }
}

/**
 * The entry's judged link as the native judge gave it: a trace's from its table row, a pair's
 * from the analysis of its two directions; null for a pair not yet analysed.
 */
export function entryJudgedLink(entry: TableEntry): NamedJudgedLink | null {
  if (entry.kind === 'trace') return entry.row
  const analysis = entry.analysis
  return analysis == null ? null : { ...analysis.link, limits_name: analysis.limits_name }
}
