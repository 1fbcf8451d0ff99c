// One fibre shot from both ends: the native side lines the two traces up (`analyse_bidirectional`);
// these rules turn its reply into the texts the view, the report and the CSV show, and place
// trace B on trace A's axis for the chart.
import { eventDistanceMetres, fibreEndEvent } from './events'
import type { ViewSettings } from './settings'
import { formatAttenuation, formatDistance, formatDistanceValue, formatFixed, type MaybeNumber } from './text'
import { verdictHeading } from './traceTableView'
import type { SORFile } from './types'
import {
  judgingArguments,
  verdictText,
  type JudgedLink,
  type JudgingSettings,
  type VerdictReason,
  type VerdictWord,
} from './verdict'

/** Which direction(s) saw an aligned event. */
export type SeenFrom = 'both' | 'a_to_b' | 'b_to_a'

/** One aligned event of the reply; an absent figure is null. */
export interface AlignedEvent {
  position_m: number
  kind: string
  loss_a_to_b_db: number | null
  loss_b_to_a_db: number | null
  loss_average_db: number | null
  reflectance_a_to_b_db: number | null
  reflectance_b_to_a_db: number | null
  seen_from: SeenFrom
  /** 1-based numbers of the event in A's and in B's record; null where that direction did not see it. */
  event_a: number | null
  event_b: number | null
  /** Between the link's bounds; events outside it (the cords) are never judged. */
  in_link: boolean
  /** The judge's verdict on this event; null where nothing of it was judged. */
  verdict: VerdictWord | null
  reasons: VerdictReason[]
  pass: boolean
}

/** The fibre between two neighbouring aligned events. */
export interface FibreSection {
  from_m: number
  to_m: number
  attenuation_a_to_b_db_per_km: number | null
  attenuation_b_to_a_db_per_km: number | null
  attenuation_average_db_per_km: number | null
}

/** The pair's figures, and its judged link (the cords placed on A's axis). */
export interface LinkFigures extends JudgedLink {
  length_a_to_b_m: number
  length_b_to_a_m: number
  /** A's length minus B's. */
  length_difference_m: number
  end_to_end_loss_a_to_b_db: number | null
  end_to_end_loss_b_to_a_db: number | null
  end_to_end_loss_average_db: number | null
  optical_return_loss_a_to_b_db: number | null
  optical_return_loss_b_to_a_db: number | null
  sections: FibreSection[]
  /** 1-based number of each direction's own fibre end event in its record. */
  fibre_end_event_a: number | null
  fibre_end_event_b: number | null
  pass: boolean
}

/** What `analyse_bidirectional` answers. */
export interface BidirectionalResult {
  events: AlignedEvent[]
  link: LinkFigures
  tolerance_m: number
  /** The limit set's name the verdicts were judged by; null for limits not saved under a name. */
  limits_name: string | null
}

/**
 * The arguments of `analyse_bidirectional`. A tolerance of null is left out, so that the native
 * side takes its default (the larger of 10 m and 0.5 % of A's length).
 */
export function bidirectionalArguments(
  pathA: string,
  pathB: string,
  judging: JudgingSettings,
  toleranceM: number | null,
): Record<string, unknown> {
  return {
    path_a: pathA,
    path_b: pathB,
    ...(toleranceM == null ? {} : { tolerance_m: toleranceM }),
    ...judgingArguments(judging),
  }
}

/** The nominal wavelength in nm; null when the record has none (absent or zero). */
export function nominalWavelength(record: SORFile | null | undefined): number | null {
  return record?.general_parameters?.nominal_wavelength || null
}

/**
 * Whether two records can be analysed as one fibre shot from both ends: both have arrived and
 * share a nominal wavelength.
 */
export function isBidirectionalPair(a: SORFile | null | undefined, b: SORFile | null | undefined): boolean {
  const wavelength = nominalWavelength(a)
  return wavelength != null && wavelength === nominalWavelength(b)
}

/**
 * The fibre's end as seen from this trace: its fibre end event's distance (not a ghost listed
 * past it), as the analysis mirrors by.
 */
export function fibreEndMetres(record: SORFile | null | undefined): number | null {
  const end = fibreEndEvent(record)
  if (end == null) return null
  const metres = eventDistanceMetres(record, end.event_propogation_time)
  return Number.isFinite(metres) ? metres : null
}

/** The samples of a plotted trace: sample i lies at firstDistance + i × step metres. */
export interface SampledTrace {
  firstDistance: number
  step: number
  levels: Float64Array
}

/**
 * Trace B drawn on A's axis: a sample at B's distance d lies at fibreEndB − d, so the first
 * sample moves to the far end and the samples run backwards. The levels are the same values.
 */
export function mirroredOnto<Trace extends SampledTrace>(trace: Trace, fibreEndB: number): Trace {
  return { ...trace, firstDistance: fibreEndB - trace.firstDistance, step: -trace.step }
}

const SEEN_FROM_WORDS: Record<SeenFrom, string> = {
  both: 'both',
  a_to_b: 'A→B only',
  b_to_a: 'B→A only',
}

export function seenFromWords(seen: SeenFrom): string {
  return SEEN_FROM_WORDS[seen] ?? ''
}

export interface BidirectionalRow {
  key: number
  position: string
  kind: string
  lossAToB: string
  lossBToA: string
  lossAverage: string
  reflectanceAToB: string
  reflectanceBToA: string
  seenFrom: string
  /** Outside the link (on a cord): shown apart, never judged. */
  inLink: boolean
  /** Not failed: an event passed, or not judged. */
  pass: boolean
  /** The judge's verdict as its one text; "—" for an event not judged. */
  verdict: string
  /** Why the event failed, one reason a line; null for an event that did not fail. */
  failing: string | null
}

function reasonsText(reasons: readonly VerdictReason[]): string | null {
  return reasons.length === 0 ? null : reasons.map((reason) => reason.text).join('\n')
}

/**
 * The aligned events as the tables show them: positions on A's axis in the display unit with
 * 2 decimals (grouped by the setting), losses with 3 and reflectances with 2, as in the Link
 * Events table; an absent figure as "—".
 */
export function bidirectionalRows(settings: ViewSettings, result: BidirectionalResult): BidirectionalRow[] {
  return result.events.map((event, index) => ({
    key: index,
    position: formatDistanceValue(settings, event.position_m, 2),
    kind: event.kind,
    lossAToB: formatFixed(event.loss_a_to_b_db, 3),
    lossBToA: formatFixed(event.loss_b_to_a_db, 3),
    lossAverage: formatFixed(event.loss_average_db, 3),
    reflectanceAToB: formatFixed(event.reflectance_a_to_b_db, 2),
    reflectanceBToA: formatFixed(event.reflectance_b_to_a_db, 2),
    seenFrom: seenFromWords(event.seen_from),
    inLink: event.in_link,
    pass: event.verdict !== 'fail',
    verdict: verdictText(event.verdict),
    failing: reasonsText(event.reasons),
  }))
}

function decibels(value: MaybeNumber, decimals: number): string {
  const text = formatFixed(value, decimals)
  return value == null || !Number.isFinite(value) ? text : `${text} dB`
}

export interface BidirectionalSectionRow {
  key: number
  from: string
  to: string
  attenuationAToB: string
  attenuationBToA: string
  attenuationAverage: string
}

export interface BidirectionalLinkTexts {
  lengthAToB: string
  lengthBToA: string
  lengthDifference: string
  lossAToB: string
  lossBToA: string
  lossAverage: string
  returnLossAToB: string
  returnLossBToA: string
  /** The link between the cords, as judged. */
  linkLength: string
  linkLoss: string
  linkAttenuation: string
  /** Not failed: the link passed, or nothing was judged. */
  pass: boolean
  /** The judge's verdict as its one text, with the limit set's name. */
  verdict: string
  /** Why the link failed, and the judge's warnings. */
  reasons: string[]
  warnings: string[]
  sections: BidirectionalSectionRow[]
}

/**
 * The link figures as shown: lengths with the display unit, losses with 3 decimals, return
 * losses with 2, attenuations in the unit's attenuation unit; the judge's verdict with its set.
 */
export function bidirectionalLinkTexts(settings: ViewSettings, result: BidirectionalResult): BidirectionalLinkTexts {
  const link = result.link
  return {
    lengthAToB: formatDistance(settings, link.length_a_to_b_m),
    lengthBToA: formatDistance(settings, link.length_b_to_a_m),
    lengthDifference: formatDistance(settings, link.length_difference_m),
    lossAToB: decibels(link.end_to_end_loss_a_to_b_db, 3),
    lossBToA: decibels(link.end_to_end_loss_b_to_a_db, 3),
    lossAverage: decibels(link.end_to_end_loss_average_db, 3),
    returnLossAToB: decibels(link.optical_return_loss_a_to_b_db, 2),
    returnLossBToA: decibels(link.optical_return_loss_b_to_a_db, 2),
    linkLength: formatDistance(settings, link.link_length_m),
    linkLoss: decibels(link.link_loss_db, 3),
    linkAttenuation: formatAttenuation(settings, link.link_attenuation_db_per_km),
    pass: link.verdict !== 'fail',
    verdict: verdictHeading(link.verdict, result.limits_name),
    reasons: link.reasons.map((reason) => reason.text),
    warnings: link.warnings,
    sections: link.sections.map((section, index) => ({
      key: index,
      from: formatDistance(settings, section.from_m),
      to: formatDistance(settings, section.to_m),
      attenuationAToB: formatAttenuation(settings, section.attenuation_a_to_b_db_per_km),
      attenuationBToA: formatAttenuation(settings, section.attenuation_b_to_a_db_per_km),
      attenuationAverage: formatAttenuation(settings, section.attenuation_average_db_per_km),
    })),
  }
}
