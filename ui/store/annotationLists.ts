// The rules of a file's marker and cursor lists, apart from the store that keeps them.
import type { Cursor, Marker } from '../rules/types'

const LETTERS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ'

/** Markers by distance, ascending; markers at equal distances keep their order. */
export function sortMarkers(markers: readonly Marker[]): Marker[] {
  return [...markers].sort((a, b) => a.distance_m - b.distance_m)
}

/**
 * The first letter no cursor bears; once all 26 are taken, "A" and the list's new length
 * (the 27th cursor is "A27").
 */
export function nextCursorLabel(cursors: readonly Cursor[]): string {
  const taken = new Set(cursors.map((cursor) => cursor.label))
  const free = [...LETTERS].find((letter) => !taken.has(letter))
  return free ?? `A${cursors.length + 1}`
}

export function isValidIndex(list: readonly unknown[], index: number): boolean {
  return Number.isInteger(index) && index >= 0 && index < list.length
}
