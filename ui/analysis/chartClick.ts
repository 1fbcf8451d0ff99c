// Turning a click on the chart into a distance along the fibre.

// The part of the chart instance the conversion needs.
export interface PixelConverter {
  convertFromPixel(finder: Record<string, number>, pixel: [number, number]): unknown
}

// The series, the grid and the x axis may each be missing (no trace drawn yet, say); the first
// that converts to a finite x decides.
const finders: Record<string, number>[] = [{ seriesIndex: 0 }, { gridIndex: 0 }, { xAxisIndex: 0 }]

function xOf(converted: unknown): number | null {
  const x = Array.isArray(converted) ? converted[0] : converted
  return typeof x === 'number' && Number.isFinite(x) ? x : null
}

export function distanceAtPixel(chart: PixelConverter, pixel: [number, number]): number | null {
  for (const finder of finders) {
    try {
      const x = xOf(chart.convertFromPixel(finder, pixel))
      if (x != null) return x
    } catch {
      // The chart throws when the finder names a component it does not have; try the next.
    }
  }
  return null
}

// Clicks left of the distance axis' origin convert to negative distances, which place nothing.
export function placeableDistance(chart: PixelConverter, root: Element, event: MouseEvent): number | null {
  const box = root.getBoundingClientRect()
  const x = distanceAtPixel(chart, [event.clientX - box.left, event.clientY - box.top])
  return x == null || x < 0 ? null : x
}
