// Which rows of the traces table are one fibre shot from both ends. The automatic rule pairs two
// traces only when nothing else could be the partner of either, since averaging two different
// fibres would show figures of neither; the user pairs and unpairs by hand where it cannot tell.
import { baseName, hasText } from './text'
import type { TracePair, TraceTableRow } from './traceTable'

/** Lengths of one fibre from its two ends differ by at most this share of the longer. */
export const PAIR_LENGTH_TOLERANCE = 0.02

/** What the user decided, which the automatic rule never overrides. */
export interface HandPairings {
  /** Pairs made by hand, A first. */
  paired: readonly TracePair[]
  /** Paths the user unpaired: they stay single until paired by hand. */
  unpaired: ReadonlySet<string>
}

export const NO_HAND_PAIRINGS: HandPairings = { paired: [], unpaired: new Set() }

// A direction written at the end of a file name: "F01_A", "F01-ab", "F01 rev".
const DIRECTION_TAG = /[\s._-]+(?:a|b|ab|ba|a2b|b2a|atob|btoa|fwd|rev|forward|reverse)$/

/**
 * The part of a file name both directions of a fibre share: the name without its extension,
 * in lower case, without a trailing direction tag. "F01_A.sor" and "f01-B.SOR" both give "f01";
 * the same name in two folders ("east/F01.sor", "west/F01.sor") matches itself.
 */
export function fibreNameKey(fileName: string): string {
  const name = baseName(fileName).toLowerCase()
  const dot = name.lastIndexOf('.')
  const stem = dot > 0 ? name.slice(0, dot) : name
  return stem.replace(DIRECTION_TAG, '').trim()
}

function sameText(a: string, b: string): boolean {
  return a.trim().toLowerCase() === b.trim().toLowerCase()
}

// Texts that must be equal when both are given (blank counts as not given).
function agreeWhenGiven(a: string | null, b: string | null): boolean {
  return !hasText(a) || !hasText(b) || sameText(a, b)
}

// Texts that must differ when both are given.
function differWhenGiven(a: string | null, b: string | null): boolean {
  return !hasText(a) || !hasText(b) || !sameText(a, b)
}

/** Whether two rows name one fibre: the same fibre ID when both have one, else matching names. */
export function isSameFibre(a: TraceTableRow, b: TraceTableRow): boolean {
  if (hasText(a.fibre_id) && hasText(b.fibre_id)) return sameText(a.fibre_id, b.fibre_id)
  const key = fibreNameKey(a.file_name)
  return key !== '' && key === fibreNameKey(b.file_name)
}

/**
 * Whether two traces were shot from opposite ends, as far as their locations tell: each one's
 * origin is the other's far end, and neither their origins nor their far ends are the same
 * place. A location left blank is not compared.
 */
export function areEndsSwapped(a: TraceTableRow, b: TraceTableRow): boolean {
  return (
    agreeWhenGiven(a.location_a, b.location_b) &&
    agreeWhenGiven(a.location_b, b.location_a) &&
    differWhenGiven(a.location_a, b.location_a) &&
    differWhenGiven(a.location_b, b.location_b)
  )
}

/** Whether two decoded traces could be analysed as one fibre: one nominal wavelength. */
export function canBePaired(a: TraceTableRow, b: TraceTableRow): boolean {
  return a.path !== b.path && a.error == null && b.error == null && a.wavelength_nm != null && a.wavelength_nm === b.wavelength_nm
}

/** Whether two fibre lengths differ by at most 2 % of the longer. */
export function lengthsAgree(a: number | null, b: number | null): boolean {
  if (a == null || b == null || !(a > 0) || !(b > 0)) return false
  return Math.abs(a - b) <= PAIR_LENGTH_TOLERANCE * Math.max(a, b)
}

/** Whether the automatic rule takes two rows for the two directions of one fibre. */
export function isAutomaticPair(a: TraceTableRow, b: TraceTableRow): boolean {
  return (
    canBePaired(a, b) &&
    isSameFibre(a, b) &&
    lengthsAgree(a.fibre_length_m, b.fibre_length_m) &&
    areEndsSwapped(a, b)
  )
}

/**
 * The pairs among `rows` (in their order; A is the one listed first).
 *
 * Hand pairs come first, when both their rows are here. The rest are paired automatically, but
 * only a row with exactly one candidate whose only candidate it is in turn: where three traces
 * could be one fibre (both ends and a repeat of one, or two fibres sharing an ID), none of them
 * is paired and the user decides. Rows the user unpaired, and rows already paired by hand, are
 * neither paired nor counted as candidates.
 */
export function pairTraces(rows: readonly TraceTableRow[], hand: HandPairings = NO_HAND_PAIRINGS): TracePair[] {
  const position = new Map(rows.map((row, index) => [row.path, index]))
  const taken = new Set<string>()
  const pairs: TracePair[] = []
  for (const pair of hand.paired) {
    const [first, second] = [position.get(pair.a), position.get(pair.b)]
    if (first === undefined || second === undefined || taken.has(pair.a) || taken.has(pair.b)) continue
    taken.add(pair.a).add(pair.b)
    pairs.push(first < second ? { ...pair, byHand: true } : { a: pair.b, b: pair.a, byHand: true })
  }

  const free = rows.filter((row) => !taken.has(row.path) && !hand.unpaired.has(row.path))
  const candidates = new Map<string, string[]>(free.map((row) => [row.path, []]))
  free.forEach((row, index) => {
    for (const other of free.slice(index + 1)) {
      if (!isAutomaticPair(row, other)) continue
      candidates.get(row.path)!.push(other.path)
      candidates.get(other.path)!.push(row.path)
    }
  })
  for (const row of free) {
    const own = candidates.get(row.path)!
    if (own.length !== 1) continue
    const partner = own[0]
    const theirs = candidates.get(partner)!
    if (theirs.length === 1 && position.get(row.path)! < position.get(partner)!) {
      pairs.push({ a: row.path, b: partner, byHand: false })
    }
  }
  return pairs.sort((x, y) => position.get(x.a)! - position.get(y.a)!)
}
