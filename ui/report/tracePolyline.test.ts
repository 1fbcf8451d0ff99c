import { describe, expect, it } from 'vitest'
import { decimatedPolyline } from './tracePolyline'

function pairs(points: Float64Array): [number, number][] {
  const result: [number, number][] = []
  for (let index = 0; index < points.length; index += 2) result.push([points[index], points[index + 1]])
  return result
}

const metres = (value: number) => value

describe('decimatedPolyline', () => {
  it('keeps every sample of a trace no wider than the columns', () => {
    const trace = { firstDistance: 0, step: 10, levels: Float64Array.from([0, -1, -2, -3]) }
    expect(pairs(decimatedPolyline(trace, 2, metres))).toEqual([
      [0, 0],
      [10, -1],
      [20, -2],
      [30, -3],
    ])
  })

  it('keeps the ends and every one-sample peak and dip, in sample order, within two points per column', () => {
    const levels = new Float64Array(100_000).fill(-10)
    levels[12_345] = 5
    levels[12_400] = -40
    levels[77_777] = 3
    levels[0] = -1
    levels[99_999] = -20
    const points = pairs(decimatedPolyline({ firstDistance: 0, step: 0.5, levels }, 500, metres))
    expect(points.length).toBeLessThanOrEqual(2 * 500 + 2)
    expect(points[0]).toEqual([0, -1])
    expect(points[points.length - 1]).toEqual([49_999.5, -20])
    expect(points).toContainEqual([6172.5, 5])
    expect(points).toContainEqual([6200, -40])
    expect(points).toContainEqual([38_888.5, 3])
    const distances = points.map(([distance]) => distance)
    expect(distances).toEqual([...distances].sort((a, b) => a - b))
  })

  it('follows a mirrored trace from the far end backwards', () => {
    const levels = Float64Array.from({ length: 1000 }, (_, index) => -index / 100)
    const points = pairs(decimatedPolyline({ firstDistance: 2000, step: -2, levels }, 10, metres))
    expect(points[0]).toEqual([2000, -0])
    expect(points[points.length - 1]).toEqual([2, -9.99])
    const distances = points.map(([distance]) => distance)
    expect(distances).toEqual([...distances].sort((a, b) => b - a))
  })

  it('places the points in the axis unit', () => {
    const trace = { firstDistance: 0, step: 500, levels: Float64Array.from([0, -1]) }
    expect(pairs(decimatedPolyline(trace, 10, (value) => value / 1000))).toEqual([
      [0, 0],
      [0.5, -1],
    ])
  })
})
