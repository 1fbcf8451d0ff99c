// Traces as the views show them: the name of a trace, its levels as plotted, the level at a
// distance, a cursor's colour, and which files are in view.
import type { LevelSettings } from './settings'
import { acquisitionTimeText, baseName, wavelengthText } from './text'
import type { SORFile, TraceSamples } from './types'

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
export function displayTrace(
  settings: LevelSettings,
  path: string,
  samples: TraceSamples | null | undefined,
): TraceSamples {
  const trace = samples ?? noSamples
  const { levels } = trace
  if (!settings.unitDbm || levels.length === 0) return trace
  const offset = (settings.launchPowers.get(path) ?? 0) - levels[0]
  return { step: trace.step, levels: levels.map((level) => level + offset) }
}

const noSamples: TraceSamples = { step: 0, levels: new Float64Array(0) }

/**
 * The level at `metres` by linear interpolation, clamped to the end levels; null for an
 * empty trace. A binary search: traces have many thousands of samples.
 */
export function interpolateLevel(metres: number, samples: TraceSamples | null | undefined): number | null {
  if (!samples || samples.levels.length === 0) return null
  const { step, levels } = samples
  const last = levels.length - 1
  if (metres <= 0) return levels[0]
  if (metres >= last * step) return levels[last]
  let lo = 0
  let hi = last
  while (hi - lo > 1) {
    const mid = Math.floor((lo + hi) / 2)
    if (mid * step <= metres) lo = mid
    else hi = mid
  }
  const loDistance = lo * step
  const hiDistance = hi * step
  return levels[lo] + ((metres - loDistance) / (hiDistance - loDistance)) * (levels[hi] - levels[lo])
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
