import { describe, expect, it } from 'vitest'
import { rowOffsets, rowPlan, rowsInView } from './virtualRows'

// Ten rows of 20 px, then one of 100 px: the list is 300 px tall.
const offsets = rowOffsets([...Array(10).fill(20), 100])

describe('rowsInView', () => {
  it.each([
    { name: 'no rows', offsets: [0], top: 0, bottom: 500, range: { start: 0, end: 0 } },
    { name: 'the top of the list', offsets, top: 0, bottom: 50, range: { start: 0, end: 5 } },
    { name: 'a view ending on a row edge', offsets, top: 0, bottom: 40, range: { start: 0, end: 4 } },
    { name: 'inside the tall last row', offsets, top: 250, bottom: 280, range: { start: 8, end: 11 } },
    { name: 'the list scrolled partly above the view', offsets, top: 90, bottom: 130, range: { start: 2, end: 9 } },
    { name: 'the list wholly below the view', offsets, top: -900, bottom: -100, range: { start: 0, end: 2 } },
    { name: 'the list wholly above the view', offsets, top: 400, bottom: 900, range: { start: 9, end: 11 } },
  ])('$name', ({ offsets, top, bottom, range }) => {
    expect(rowsInView(offsets, top, bottom, 2)).toEqual(range)
  })
})

describe('rowPlan', () => {
  const gap = (height: number, from: number) => ({ kind: 'gap', height, key: `gap-${from}` })
  const row = (index: number) => ({ kind: 'row', index })

  it.each([
    { name: 'rows in the middle', range: { start: 3, end: 5 }, kept: undefined, plan: [gap(60, 0), row(3), row(4), gap(200, 5)] },
    { name: 'every row', range: { start: 0, end: 11 }, kept: undefined, plan: Array.from({ length: 11 }, (_, i) => row(i)) },
    { name: 'a kept row above', range: { start: 3, end: 5 }, kept: 1, plan: [gap(20, 0), row(1), gap(20, 2), row(3), row(4), gap(200, 5)] },
    { name: 'a kept row below', range: { start: 3, end: 5 }, kept: 10, plan: [gap(60, 0), row(3), row(4), gap(100, 5), row(10)] },
    { name: 'a kept row inside the range', range: { start: 3, end: 5 }, kept: 4, plan: [gap(60, 0), row(3), row(4), gap(200, 5)] },
  ])('$name', ({ range, kept, plan }) => {
    expect(rowPlan(offsets, range, kept)).toEqual(plan)
  })
})
