// Which rows of a long list the page draws: those in the window's view and a few beyond, while
// the rows above and below stand in as blank gaps of their height, so the page keeps its full
// length and scrolls as if every row were there.

// Where each row begins, measured from the top of the list, and where the last one ends:
// `heights.length + 1` offsets.
export function rowOffsets(heights: readonly number[]): number[] {
  const offsets = [0]
  for (const height of heights) offsets.push(offsets[offsets.length - 1] + height)
  return offsets
}

// A half-open range of row indices: [start, end).
export interface RowRange {
  start: number
  end: number
}

// The first row whose bottom lies below `y`: the row that holds `y`, or the row count past the end.
function rowAt(offsets: readonly number[], y: number): number {
  let low = 0
  let high = offsets.length - 1
  while (low < high) {
    const middle = (low + high) >> 1
    if (offsets[middle + 1] > y) high = middle
    else low = middle + 1
  }
  return low
}

// The rows that show between `viewTop` and `viewBottom` (both measured from the list's top),
// widened by `overscan` rows each way so that a quick scroll or a Tab to the next row finds it
// drawn.
export function rowsInView(offsets: readonly number[], viewTop: number, viewBottom: number, overscan: number): RowRange {
  const count = offsets.length - 1
  // A list wholly below or above the view keeps only its nearest rows.
  if (viewBottom <= 0) return { start: 0, end: Math.min(count, overscan) }
  if (viewTop >= offsets[count]) return { start: Math.max(0, count - overscan), end: count }
  const first = rowAt(offsets, Math.max(0, viewTop))
  const last = rowAt(offsets, viewBottom - 1)
  return { start: Math.max(0, first - overscan), end: Math.min(count, last + 1 + overscan) }
}

export type RowPlanItem = { kind: 'row'; index: number } | { kind: 'gap'; height: number; key: string }

// The list as drawn, top to bottom: the rows of `range`, one more row kept wherever it lies
// (the row holding the keyboard focus, which must not vanish while it scrolls out of view), and
// a gap of the skipped rows' height between and around them. Gaps of no height are left out.
export function rowPlan(offsets: readonly number[], range: RowRange, kept?: number): RowPlanItem[] {
  const count = offsets.length - 1
  const indices: number[] = []
  if (kept !== undefined && kept >= 0 && kept < range.start) indices.push(kept)
  for (let index = range.start; index < range.end; index++) indices.push(index)
  if (kept !== undefined && kept >= range.end && kept < count) indices.push(kept)

  const plan: RowPlanItem[] = []
  let next = 0
  const gapTo = (index: number) => {
    const height = offsets[index] - offsets[next]
    if (height > 0) plan.push({ kind: 'gap', height, key: `gap-${next}` })
  }
  for (const index of indices) {
    gapTo(index)
    plan.push({ kind: 'row', index })
    next = index + 1
  }
  gapTo(count)
  return plan
}
