// Ticks for a chart axis at round steps (1, 2, 2.5 or 5 times a power of ten), as many as
// fit about the count asked for, each with its label.
import type { AxisTick } from './batchPageModel'

const ROUND_FACTORS = [1, 2, 2.5, 5, 10]

/** The smallest round step that divides `span` into at most about `count` intervals. */
export function roundStep(span: number, count: number): number {
  if (!(span > 0) || !Number.isFinite(span)) return 1
  const rough = span / Math.max(1, count)
  const power = 10 ** Math.floor(Math.log10(rough))
  const factor = ROUND_FACTORS.find((candidate) => candidate * power >= rough) ?? 10
  return factor * power
}

/** The decimals a tick label needs to show its step: 0 for 5, 1 for 2.5, 2 for 0.25. */
export function stepDecimals(step: number): number {
  const text = String(Number(step.toPrecision(6)))
  const dot = text.indexOf('.')
  return dot < 0 ? 0 : text.length - dot - 1
}

/** The ticks at every multiple of a round step between `min` and `max`, labelled by `label`. */
export function axisTicks(
  min: number,
  max: number,
  count: number,
  label: (value: number, decimals: number) => string,
): AxisTick[] {
  const step = roundStep(max - min, count)
  const decimals = stepDecimals(step)
  const ticks: AxisTick[] = []
  for (let multiple = Math.ceil(min / step - 1e-9); multiple * step <= max + step * 1e-9; multiple++) {
    // Whole multiples of the step, so that 0.1 + 0.2 never shows as a tick at 0.30000000000000004.
    const value = Number((multiple * step).toFixed(decimals))
    ticks.push({ value, label: label(value, decimals) })
  }
  return ticks
}
