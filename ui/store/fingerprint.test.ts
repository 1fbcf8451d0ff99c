import { describe, expect, it } from 'vitest'
import { findDuplicate, traceFingerprint } from './fingerprint'

const samplesOf = (levels: number[]) => ({ step: 2.5, levels: Float64Array.from(levels) })

describe('traceFingerprint', () => {
  it.each([
    { name: 'empty trace', samples: samplesOf([]), hash: '811c9dc5' },
    { name: 'absent trace', samples: undefined, hash: '811c9dc5' },
    { name: 'no trace', samples: null, hash: '811c9dc5' },
    { name: 'one point at level 0, no leading zero', samples: samplesOf([0]), hash: '50c5d1f' },
    { name: 'three levels', samples: samplesOf([0, 1.5, 3.25]), hash: 'e9dbf811' },
  ])('$name', ({ samples, hash }) => {
    expect(traceFingerprint(samples)).toBe(hash)
  })

  it('reads levels only, never distances', () => {
    const wider = { ...samplesOf([0, 1.5, 3.25]), step: 100 }
    expect(traceFingerprint(wider)).toBe('e9dbf811')
  })

  it('rounds halves towards positive infinity', () => {
    expect(traceFingerprint(samplesOf([-0.0005]))).toBe(traceFingerprint(samplesOf([0])))
    expect(traceFingerprint(samplesOf([0.0005]))).toBe(traceFingerprint(samplesOf([0.001])))
  })

  it('wraps levels beyond 32 bits to their two’s-complement word', () => {
    // 4294967.296 dB is 2^32 thousandths, which wraps to the word 0.
    expect(traceFingerprint(samplesOf([4294967.296]))).toBe('50c5d1f')
  })

  it('samples every floor(n / 200)th point of a long graph', () => {
    const levels = Array.from({ length: 599 }, (_, i) => i / 7)
    const sampled = levels.filter((_, i) => i % 2 === 0)
    expect(traceFingerprint(samplesOf(levels))).toBe(traceFingerprint(samplesOf(sampled)))
    const changedBetweenSamples = levels.map((level, i) => (i % 2 === 1 ? level + 1 : level))
    expect(traceFingerprint(samplesOf(changedBetweenSamples))).toBe(traceFingerprint(samplesOf(levels)))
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
