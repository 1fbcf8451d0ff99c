// Cursor and section rows: cursors in distance order with the level of every trace in view
// beneath each, and the sections between neighbouring cursors. Shared by the cursor card and
// the printed report.
import { interpolateLevel } from './traces'
import type { Cursor, TraceSamples } from './types'

export interface CursorRow {
  label: string
  distance_m: number
  dbByFile: Map<string, number | null>
}

export interface SectionFigures {
  dY: number | null
  slope: number | null
}

export interface SectionRow {
  from: CursorRow
  to: CursorRow
  dX_km: number
  perFile: Map<string, SectionFigures>
}

// Array.prototype.sort is stable, so cursors at one distance keep their placement order.
function byDistance(cursors: readonly Cursor[]): Cursor[] {
  return [...cursors].sort((a, b) => a.distance_m - b.distance_m)
}

// `traces` holds the plotted trace of every file in view, in view order.
export function cursorRows(cursors: readonly Cursor[], traces: ReadonlyMap<string, TraceSamples>): CursorRow[] {
  return byDistance(cursors).map((cursor) => ({
    label: cursor.label,
    distance_m: cursor.distance_m,
    dbByFile: new Map([...traces].map(([path, trace]) => [path, interpolateLevel(cursor.distance_m, trace)])),
  }))
}

function sectionFigures(fromLevel: number | null | undefined, toLevel: number | null | undefined, dX_km: number): SectionFigures {
  if (fromLevel == null || toLevel == null) return { dY: null, slope: null }
  const dY = toLevel - fromLevel
  return { dY, slope: dX_km === 0 ? null : Math.abs(dY) / dX_km }
}

export function sectionRows(rows: readonly CursorRow[]): SectionRow[] {
  return rows.slice(1).map((to, i) => {
    const from = rows[i]
    const dX_km = Math.abs(to.distance_m - from.distance_m) / 1000
    const perFile = new Map(
      [...from.dbByFile].map(([path, level]) => [path, sectionFigures(level, to.dbByFile.get(path), dX_km)]),
    )
    return { from, to, dX_km, perFile }
  })
}

// The tables are sorted by distance and the store's list is not, so a row finds its cursor by
// label. Labels past "Z" can repeat; the first cursor bearing the label is the one meant.
export function cursorIndexByLabel(cursors: readonly Cursor[], label: string): number {
  return cursors.findIndex((cursor) => cursor.label === label)
}
