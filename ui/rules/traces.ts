// Traces as the views show them: the name of a trace, its levels as plotted, the level at a
// distance, a cursor's colour, and which files are in view.
import type { LevelSettings } from './settings'
import { acquisitionTimeText, baseName, wavelengthText } from './text'
import type { GraphPoint, SORFile } from './types'

export const cursorPalette = [
  '#1971c2',
  '#e8590c',
  '#2f9e44',
  '#9c36b5',
  '#c92a2a',
  '#0c8599',
  '#5c940d',
  '#e67700',
] as const

/**
 * The name of a trace in legends and tooltips: "1550nm · 14:05", or the base name; the base
 * name alone while its record has not arrived.
 */
export function traceLabel(path: string, record: SORFile | null | undefined): string {
  const fixed = record?.fixed_parameters
  const wavelength = wavelengthText(fixed) ?? baseName(path)
  const time = acquisitionTimeText(fixed, 'HH:mm')
  return time === undefined ? wavelength : `${wavelength} · ${time}`
}

/** A file's trace as plotted: shifted so it starts at its launch power while dBm is on. */
export function displayGraph(
  settings: LevelSettings,
  path: string,
  graph: GraphPoint[] | null | undefined,
): GraphPoint[] {
  const points = graph ?? []
  if (!settings.unitDbm || points.length === 0) return points
  const offset = (settings.launchPowers.get(path) ?? 0) - points[0][1]
  return points.map(([distance, level]) => [distance, level + offset])
}

/**
 * The level at `metres` by linear interpolation, clamped to the end levels; null for an
 * empty graph. A binary search: traces have many thousands of points.
 */
export function interpolateLevel(metres: number, graph: readonly GraphPoint[] | null | undefined): number | null {
  if (!graph || graph.length === 0) return null
  const last = graph.length - 1
  if (metres <= graph[0][0]) return graph[0][1]
  if (metres >= graph[last][0]) return graph[last][1]
  let lo = 0
  let hi = last
  while (hi - lo > 1) {
    const mid = Math.floor((lo + hi) / 2)
    if (graph[mid][0] <= metres) lo = mid
    else hi = mid
  }
  const [loDistance, loLevel] = graph[lo]
  const [hiDistance, hiLevel] = graph[hi]
  if (loDistance === hiDistance) return loLevel
  return loLevel + ((metres - loDistance) / (hiDistance - loDistance)) * (hiLevel - loLevel)
}

/** The palette colour of a cursor, by its label's first letter ("A" and "I" share one). */
export function cursorColour(label: string): string {
  const offset = label.charCodeAt(0) - 65
  const index = ((offset % cursorPalette.length) + cursorPalette.length) % cursorPalette.length
  return cursorPalette[index] ?? cursorPalette[0]
}

/** What decides which files are in view; the store is one. */
export interface ViewSelection {
  isComparing: boolean
  selectedForCompare: ReadonlySet<string>
  currentFile: string | null
}

/** The compared files in selection order while comparing; else the current file, if any. */
export function viewedFiles(selection: ViewSelection): string[] {
  if (selection.isComparing) return [...selection.selectedForCompare]
  return selection.currentFile === null ? [] : [selection.currentFile]
}
