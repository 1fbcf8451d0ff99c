// One fibre shot from both ends: the native side lines the two traces up (`analyse_bidirectional`);
// these rules turn its reply into the texts the view, the report and the CSV show, and place
// trace B on trace A's axis for the chart.
import { eventDistanceMetres, fibreEndEvent } from './events'
import type { ViewSettings } from './settings'
import { baseName, formatAttenuation, formatDistance, formatDistanceValue, formatFixed, hasText, type MaybeNumber } from './text'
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

/**
 * Where a direction's loss comes from: its instrument's own event, or Traceloom's least-squares
 * measurement on that direction's trace where its instrument reported no event there.
 */
export type LossSource = 'instrument' | 'trace'

/**
 * One aligned event of the reply; an absent figure is null. The members marked optional are left
 * out by analyses that never measure on the trace: their figures are all the instruments'.
 */
export interface AlignedEvent {
  /** On A's axis: the mean of A's position and B's mirrored one where both instruments reported the event, else the reporting side's. */
  position_m: number
  /** Each side's own position on A's axis; null where that side's instrument did not report the event. */
  position_a_to_b_m?: number | null
  position_b_to_a_m?: number | null
  kind: string
  loss_a_to_b_db: number | null
  loss_b_to_a_db: number | null
  /** Present whenever both directions have a figure, whatever its source. */
  loss_average_db: number | null
  /** Null where that direction has no loss. */
  loss_a_to_b_source?: LossSource | null
  loss_b_to_a_source?: LossSource | null
  /** Why the silent direction could not be measured on its trace: the event is then one-way, with one figure and no average. */
  unmeasured_reason?: string | null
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

/**
 * The samples of a trace whose distances lie between `from` and `to` metres, for samples running
 * either way; the levels are a view of the same values, not a copy.
 */
export function clippedTo<Trace extends SampledTrace>(trace: Trace, from: number, to: number): Trace {
  const { firstDistance, step, levels } = trace
  if (step === 0) return firstDistance >= from && firstDistance <= to ? trace : { ...trace, levels: levels.subarray(0, 0) }
  // Sample indices as fractions; a sample exactly on a bound is kept despite rounding.
  const [low, high] = [(from - firstDistance) / step, (to - firstDistance) / step].sort((x, y) => x - y)
  const slack = 1e-9
  const first = Math.max(0, Math.ceil(low - slack))
  const last = Math.min(levels.length - 1, Math.floor(high + slack))
  return { ...trace, firstDistance: firstDistance + first * step, levels: levels.subarray(first, Math.max(first, last + 1)) }
}

/**
 * Both traces on A's axis over the fibre, from 0 to A's fibre end (B's while A's is unknown): A as
 * it is, B mirrored by its own fibre end. What lies past the fibre's ends is left out: A's fall
 * into noise, and B's past its own end, which mirroring puts at negative distances. B is left out
 * while its fibre end is unknown, as there is nothing to mirror it by.
 */
export function bothDirectionsTraces<Trace extends SampledTrace>(
  a: Trace | null,
  b: Trace | null,
  fibreEndA: number | null,
  fibreEndB: number | null,
): Trace[] {
  const mirroredB = b != null && fibreEndB != null ? mirroredOnto(b, fibreEndB) : null
  const end = fibreEndA ?? fibreEndB
  const traces = [a, mirroredB].filter((trace) => trace != null)
  return end == null ? traces : traces.map((trace) => clippedTo(trace, 0, end))
}

export type DirectionName = 'A → B' | 'B → A'

/** A direction's name in legends: "A → B: " and the trace's fibre ID, else its file's name. */
export function directionLabel(direction: DirectionName, path: string, record: SORFile | null | undefined): string {
  const fibre = record?.general_parameters?.fiber_id
  return `${direction}: ${hasText(fibre) ? fibre.trim() : baseName(path)}`
}

const SEEN_FROM_WORDS: Record<SeenFrom, string> = {
  both: 'both',
  a_to_b: 'A→B only',
  b_to_a: 'B→A only',
}

export function seenFromWords(seen: SeenFrom): string {
  return SEEN_FROM_WORDS[seen] ?? ''
}

type Direction = 'a_to_b' | 'b_to_a'

/**
 * Where a direction's loss comes from; null where it has none. A reply without sources holds the
 * instruments' figures only.
 */
export function lossSource(event: AlignedEvent, direction: Direction): LossSource | null {
  const [loss, source] =
    direction === 'a_to_b' ? [event.loss_a_to_b_db, event.loss_a_to_b_source] : [event.loss_b_to_a_db, event.loss_b_to_a_source]
  if (source !== undefined) return source
  return loss == null ? null : 'instrument'
}

export interface BidirectionalRow {
  key: number
  /** The mean position where both instruments reported the event, else the reporting side's. */
  position: string
  /** Each side's own position, where both reported the event and the mean is shown; else null. */
  positions: string | null
  kind: string
  lossAToB: string
  lossBToA: string
  lossAverage: string
  /** The loss was measured on the trace by Traceloom, not reported by that direction's instrument. */
  lossAToBOnTrace: boolean
  lossBToAOnTrace: boolean
  reflectanceAToB: string
  reflectanceBToA: string
  seenFrom: string
  /** Why the silent direction could not be measured: the event is one-way. Null otherwise. */
  oneWayReason: string | null
  /** Outside the link (on a cord): shown apart, never judged. */
  inLink: boolean
  /** Not failed: an event passed, or not judged. */
  pass: boolean
  /** The judge's verdict as its one text; "—" for an event not judged. */
  verdict: string
  /** Why the event failed, one reason a line; null for an event that did not fail. */
  failing: string | null
}

function ownPositions(settings: ViewSettings, event: AlignedEvent): string | null {
  const { position_a_to_b_m: aToB, position_b_to_a_m: bToA } = event
  if (aToB == null || bToA == null) return null
  return `A→B ${formatDistance(settings, aToB)}, B→A ${formatDistance(settings, bToA)}: the mean is shown`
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
    positions: ownPositions(settings, event),
    kind: event.kind,
    lossAToB: formatFixed(event.loss_a_to_b_db, 3),
    lossBToA: formatFixed(event.loss_b_to_a_db, 3),
    lossAverage: formatFixed(event.loss_average_db, 3),
    lossAToBOnTrace: lossSource(event, 'a_to_b') === 'trace',
    lossBToAOnTrace: lossSource(event, 'b_to_a') === 'trace',
    reflectanceAToB: formatFixed(event.reflectance_a_to_b_db, 2),
    reflectanceBToA: formatFixed(event.reflectance_b_to_a_db, 2),
    seenFrom: seenFromWords(event.seen_from),
    oneWayReason: event.unmeasured_reason ?? null,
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
