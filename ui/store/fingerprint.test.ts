import { describe, expect, it } from 'vitest'
import { findDuplicate, traceFingerprint } from './fingerprint'
import type { GraphPoint } from '../rules/types'

const graphOf = (levels: number[]): GraphPoint[] => levels.map((level, i) => [i * 2.5, level])

describe('traceFingerprint', () => {
  it.each([
    { name: 'empty graph', summary: { graph: [] }, hash: '811c9dc5' },
    { name: 'absent graph', summary: {}, hash: '811c9dc5' },
    { name: 'no summary', summary: null, hash: '811c9dc5' },
    { name: 'one point at level 0, no leading zero', summary: { graph: graphOf([0]) }, hash: '50c5d1f' },
    { name: 'three levels', summary: { graph: graphOf([0, 1.5, 3.25]) }, hash: 'e9dbf811' },
  ])('$name', ({ summary, hash }) => {
    expect(traceFingerprint(summary)).toBe(hash)
  })

  it('reads levels only, never distances', () => {
    const moved: GraphPoint[] = graphOf([0, 1.5, 3.25]).map(([d, level]) => [d + 100, level])
    expect(traceFingerprint({ graph: moved })).toBe('e9dbf811')
  })

  it('rounds halves towards positive infinity', () => {
    expect(traceFingerprint({ graph: graphOf([-0.0005]) })).toBe(traceFingerprint({ graph: graphOf([0]) }))
    expect(traceFingerprint({ graph: graphOf([0.0005]) })).toBe(traceFingerprint({ graph: graphOf([0.001]) }))
  })

  it('wraps levels beyond 32 bits to their two’s-complement word', () => {
    // 4294967.296 dB is 2^32 thousandths, which wraps to the word 0.
    expect(traceFingerprint({ graph: graphOf([4294967.296]) })).toBe('50c5d1f')
  })

  it('samples every floor(n / 200)th point of a long graph', () => {
    const levels = Array.from({ length: 599 }, (_, i) => i / 7)
    const sampled = levels.filter((_, i) => i % 2 === 0)
    expect(traceFingerprint({ graph: graphOf(levels) })).toBe(traceFingerprint({ graph: graphOf(sampled) }))
    const changedBetweenSamples = levels.map((level, i) => (i % 2 === 1 ? level + 1 : level))
    expect(traceFingerprint({ graph: graphOf(changedBetweenSamples) })).toBe(traceFingerprint({ graph: graphOf(levels) }))
  })
})

describe('findDuplicate', () => {
  const fingerprints = new Map([
    ['/a.sor', 'x'],
    ['/b.sor', 'y'],
    ['/c.sor', 'x'],
  ])

  it.each([
    { path: '/c.sor', fingerprint: 'x', original: '/a.sor' },
    { path: '/a.sor', fingerprint: 'x', original: '/c.sor' },
    { path: '/b.sor', fingerprint: 'y', original: undefined },
  ])('$path', ({ path, fingerprint, original }) => {
    expect(findDuplicate(fingerprints, path, fingerprint)).toBe(original)
  })
})
