import { describe, expect, it } from 'vitest'
import { axisTicks, roundStep, stepDecimals } from './axisTicks'

describe('roundStep', () => {
  it.each([
    { span: 10_000, count: 8, step: 2000 },
    { span: 2042, count: 8, step: 500 },
    { span: 24, count: 6, step: 5 },
    { span: 9, count: 6, step: 2 },
    { span: 1.4, count: 6, step: 0.25 },
    { span: 0, count: 6, step: 1 },
  ])('$span in about $count steps of $step', ({ span, count, step }) => {
    expect(roundStep(span, count)).toBeCloseTo(step, 10)
  })
})

describe('stepDecimals', () => {
  it.each([
    [5000, 0],
    [2.5, 1],
    [0.25, 2],
    [0.1, 1],
  ])('%d shows %d decimals', (step, decimals) => {
    expect(stepDecimals(step)).toBe(decimals)
  })
})

describe('axisTicks', () => {
  it('labels the round multiples within the range, with the decimals the step needs', () => {
    const label = (value: number, decimals: number) => value.toFixed(decimals)
    expect(axisTicks(-0.35, 0.9, 6, label)).toEqual([
      { value: -0.25, label: '-0.25' },
      { value: 0, label: '0.00' },
      { value: 0.25, label: '0.25' },
      { value: 0.5, label: '0.50' },
      { value: 0.75, label: '0.75' },
    ])
    expect(axisTicks(0, 0.3, 3, label).map((tick) => tick.value)).toEqual([0, 0.1, 0.2, 0.3])
  })
})
