import type { TraceSamples } from '../rules/types'

const FNV_OFFSET_BASIS = 0x811c9dc5
const FNV_PRIME = 0x01000193
/** At most 399 levels are hashed, however long the trace. */
const MAX_SAMPLES = 200

/**
 * The trace fingerprint: a 32-bit FNV-1a-style hash over at most 399 sampled levels
 * (never distances), in lowercase hexadecimal without leading zeros.
 */
export function traceFingerprint(samples: TraceSamples | null | undefined): string {
  const levels = samples?.levels ?? []
  const stride = Math.max(1, Math.floor(levels.length / MAX_SAMPLES))
  let hash = FNV_OFFSET_BASIS
  for (let index = 0; index < levels.length; index += stride) {
    // Math.round rounds halves towards positive infinity; `| 0` wraps to a 32-bit word.
    const word = Math.round(levels[index] * 1000) | 0
    hash = Math.imul((hash ^ word) >>> 0, FNV_PRIME) >>> 0
  }
  return hash.toString(16)
}

/** The first path other than `path` whose fingerprint equals `fingerprint`, in map order. */
export function findDuplicate(
  fingerprints: ReadonlyMap<string, string>,
  path: string,
  fingerprint: string,
): string | undefined {
  for (const [other, otherFingerprint] of fingerprints) {
    if (other !== path && otherFingerprint === fingerprint) return other
  }
  return undefined
}
