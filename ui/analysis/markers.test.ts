import { describe, expect, it } from 'vitest'
import { markerFromPending, markerLineName, markerRowKey, newPendingMarker } from './markers'

describe('markerFromPending', () => {
  it.each([
    { name: 'typed tag and note kept', tag: 'splice-J12', note: 'closure 4', savedTag: 'splice-J12' },
    { name: 'empty tag becomes "marker"', tag: '', note: '', savedTag: 'marker' },
    { name: 'blank tag becomes "marker"', tag: '   ', note: '', savedTag: 'marker' },
    { name: 'note kept as typed when the tag is empty', tag: '', note: ' bend ', savedTag: 'marker' },
  ])('$name', ({ tag, note, savedTag }) => {
    const marker = markerFromPending({ distance_m: 1234.5, tag, note }, 1_700_000_000_999)
    expect(marker).toEqual({ distance_m: 1234.5, tag: savedTag, note, created_at: 1_700_000_000 })
  })

  it('stores whole seconds, not milliseconds', () => {
    expect(markerFromPending(newPendingMarker(0), 1999).created_at).toBe(1)
  })
})

describe('marker texts', () => {
  it('names an untagged line "marker" on the chart', () => {
    expect(markerLineName({ distance_m: 0, tag: '', note: '', created_at: 0 })).toBe('marker')
    expect(markerLineName({ distance_m: 0, tag: ' ', note: '', created_at: 0 })).toBe('marker')
    expect(markerLineName({ distance_m: 0, tag: 'J1', note: '', created_at: 0 })).toBe('J1')
  })

  it('keys rows apart when two markers share a second', () => {
    const marker = { distance_m: 0, tag: '', note: '', created_at: 17 }
    expect(markerRowKey(marker, 0)).not.toBe(markerRowKey(marker, 1))
  })
})
