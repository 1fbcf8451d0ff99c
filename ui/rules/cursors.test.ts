import { describe, expect, it } from 'vitest'
import { cursorIndexByLabel, cursorRows, sectionRows, type CursorRow } from './cursors'
import { straightTrace, traceSamples } from './recordFixtures'

// Falls 0.25 dB per km from -10 dB over 12 km.
const trace = traceSamples(straightTrace(12000, -10, 0.25))
const traces = new Map([['a.sor', trace]])
const placed = [
  { label: 'A', distance_m: 5000 },
  { label: 'B', distance_m: 1000 },
  { label: 'C', distance_m: 3000 },
]

function levels(rows: CursorRow[], path = 'a.sor') {
  return rows.map((row) => [row.label, row.dbByFile.get(path)])
}

describe('cursorRows', () => {
  it('tables cursors by distance, each with the level beneath it', () => {
    expect(levels(cursorRows(placed, traces))).toEqual([
      ['B', -10.25],
      ['C', -10.75],
      ['A', -11.25],
    ])
  })

  it.each([
    { name: 'beyond the end reads the last level', distance_m: 20000, level: -13 },
    { name: 'before the first sample reads the first level', distance_m: -50, level: -10 },
  ])('$name', ({ distance_m, level }) => {
    expect(levels(cursorRows([{ label: 'A', distance_m }], traces))).toEqual([['A', level]])
  })

  it('keeps the store order of cursors at one distance', () => {
    const cursors = [
      { label: 'A', distance_m: 700 },
      { label: 'B', distance_m: 200 },
      { label: 'C', distance_m: 700 },
    ]
    expect(cursorRows(cursors, traces).map((row) => row.label)).toEqual(['B', 'A', 'C'])
  })
})

function row(label: string, distance_m: number, levelsByPath: Record<string, number | null>): CursorRow {
  return { label, distance_m, dbByFile: new Map(Object.entries(levelsByPath)) }
}

describe('sectionRows', () => {
  it.each([
    {
      name: 'a falling trace: signed change, unsigned slope',
      rows: [row('A', 0, { t: -1 }), row('B', 10000, { t: -3.5 })],
      sections: [{ dX_km: 10, dY: -2.5, slope: 0.25 }],
    },
    {
      name: 'two cursors at one distance: no slope',
      rows: [row('A', 300, { t: -2 }), row('B', 300, { t: -2 })],
      sections: [{ dX_km: 0, dY: 0, slope: null }],
    },
    {
      name: 'a trace without a level: no figures',
      rows: [row('A', 0, { t: null }), row('B', 1000, { t: -1 })],
      sections: [{ dX_km: 1, dY: null, slope: null }],
    },
    { name: 'one cursor: no sections', rows: [row('A', 0, { t: 0 })], sections: [] },
  ])('$name', ({ rows, sections }) => {
    const got = sectionRows(rows).map((section) => ({ dX_km: section.dX_km, ...section.perFile.get('t') }))
    expect(got).toEqual(sections)
  })

  it('pairs neighbours in distance order', () => {
    expect(sectionRows(cursorRows(placed, traces)).map((section) => `${section.from.label}→${section.to.label}`)).toEqual([
      'B→C',
      'C→A',
    ])
  })
})

describe('cursorIndexByLabel', () => {
  it.each([
    { label: 'C', index: 2 },
    { label: 'B', index: 1 },
    { label: 'Q', index: -1 },
  ])('$label is at $index in the store', ({ label, index }) => {
    expect(cursorIndexByLabel(placed, label)).toBe(index)
  })

  it('takes the first of two cursors bearing one label', () => {
    const cursors = [
      { label: 'A27', distance_m: 1 },
      { label: 'A27', distance_m: 2 },
    ]
    expect(cursorIndexByLabel(cursors, 'A27')).toBe(0)
  })
})
