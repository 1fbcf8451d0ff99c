import { describe, expect, it } from 'vitest'
import { distanceAtPixel, placeableDistance, type PixelConverter } from './chartClick'

type Answer = unknown | Error

// A chart whose conversion answers per finder kind; an Error answer is thrown.
function chartAnswering(answers: { series?: Answer; grid?: Answer; xAxis?: Answer }): PixelConverter {
  return {
    convertFromPixel(finder) {
      const answer = 'seriesIndex' in finder ? answers.series : 'gridIndex' in finder ? answers.grid : answers.xAxis
      if (answer instanceof Error) throw answer
      return answer
    },
  }
}

describe('distanceAtPixel', () => {
  it.each([
    { name: 'series pair wins', answers: { series: [1200, -3], grid: [5, 5], xAxis: 7 }, x: 1200 },
    { name: 'series throws, grid answers', answers: { series: new Error('no series'), grid: [800, 1] }, x: 800 },
    { name: 'series NaN, grid missing, axis number', answers: { series: [NaN, 1], xAxis: 42 }, x: 42 },
    { name: 'infinite x skipped', answers: { series: [Infinity, 0], grid: [-5, 0] }, x: -5 },
    { name: 'nothing converts', answers: { series: new Error('x'), grid: undefined, xAxis: NaN }, x: null },
  ])('$name', ({ answers, x }) => {
    expect(distanceAtPixel(chartAnswering(answers), [10, 20])).toBe(x)
  })
})

describe('placeableDistance', () => {
  const root = { getBoundingClientRect: () => ({ left: 100, top: 50 }) } as Element

  it('measures the click from the chart root', () => {
    const seen: [number, number][] = []
    const chart: PixelConverter = {
      convertFromPixel(_finder, pixel) {
        seen.push(pixel)
        return [pixel[0] * 10, 0]
      },
    }
    expect(placeableDistance(chart, root, { clientX: 130, clientY: 80 } as MouseEvent)).toBe(300)
    expect(seen).toEqual([[30, 30]])
  })

  it.each([
    { name: 'negative distance places nothing', x: -0.5, placed: null },
    { name: 'zero is a distance', x: 0, placed: 0 },
  ])('$name', ({ x, placed }) => {
    const chart = chartAnswering({ series: [x, 0] })
    expect(placeableDistance(chart, root, { clientX: 0, clientY: 0 } as MouseEvent)).toBe(placed)
  })
})
