// A trace as a polyline a page can draw at its width: the samples are gathered into as many
// columns as the line has room for, and each column keeps its lowest and its highest level in
// sample order, so a reflection one sample wide still reaches its peak. The first and the last
// sample are always kept, so the line starts and ends where the trace does.
import type { SampledTrace } from '../rules/bidirectional'

/** The polyline as x and y interleaved: x by `toAxis` from metres, y the level. */
export function decimatedPolyline(
  trace: SampledTrace,
  columns: number,
  toAxis: (metres: number) => number,
): Float64Array {
  const { firstDistance, step, levels } = trace
  const count = levels.length
  const points = new Float64Array(2 * Math.min(count, 2 * columns + 2))
  let written = 0
  const keep = (index: number) => {
    points[written++] = toAxis(firstDistance + index * step)
    points[written++] = levels[index]
  }
  if (count <= 2 * columns + 2) {
    for (let index = 0; index < count; index++) keep(index)
    return points
  }
  keep(0)
  for (let column = 0; column < columns; column++) {
    const start = Math.max(1, Math.floor((column * count) / columns))
    const end = Math.min(count - 1, Math.floor(((column + 1) * count) / columns))
    if (start >= end) continue
    let lowest = start
    let highest = start
    for (let index = start + 1; index < end; index++) {
      if (levels[index] < levels[lowest]) lowest = index
      if (levels[index] > levels[highest]) highest = index
    }
    keep(Math.min(lowest, highest))
    if (lowest !== highest) keep(Math.max(lowest, highest))
  }
  keep(count - 1)
  return points.slice(0, written)
}
