import { describe, expect, it, vi } from 'vitest'
import { cursorIndexByLabel, cursorRows, sectionRows, type CursorRow } from './cursors'
import { openWorkspace, straightTrace } from '../store/testWorkspace'

vi.mock('../bridge', () => ({ invoke: vi.fn() }))

// Falls 0.25 dB per km from -10 dB over 12 km.
const trace = straightTrace(12000, -10, 0.25)
const placed = [
  { label: 'A', distance_m: 5000 },
  { label: 'B', distance_m: 1000 },
  { label: 'C', distance_m: 3000 },
]

async function currentFileWith(cursors = placed, extra = {}) {
  const files = await openWorkspace({ 'a.sor': { graph: trace, cursors }, ...extra })
  files.setCurrentFile('a.sor')
  return files
}

function levels(rows: CursorRow[], path = 'a.sor') {
  return rows.map((row) => [row.label, row.dbByFile.get(path)])
}

describe('cursorRows', () => {
  it('tables cursors by distance, each with the level beneath it', async () => {
    await currentFileWith()
    expect(levels(cursorRows())).toEqual([
      ['B', -10.25],
      ['C', -10.75],
      ['A', -11.25],
    ])
  })

  it.each([
    { name: 'beyond the end reads the last level', distance_m: 20000, level: -13 },
    { name: 'before the first sample reads the first level', distance_m: -50, level: -10 },
  ])('$name', async ({ distance_m, level }) => {
    await currentFileWith([{ label: 'A', distance_m }])
    expect(levels(cursorRows())).toEqual([['A', level]])
  })

  it('keeps the store order of cursors at one distance', async () => {
    await currentFileWith([
      { label: 'A', distance_m: 700 },
      { label: 'B', distance_m: 200 },
      { label: 'C', distance_m: 700 },
    ])
    expect(cursorRows().map((row) => row.label)).toEqual(['B', 'A', 'C'])
  })

  it('reads every compared trace, hidden or still loading', async () => {
    const files = await currentFileWith(placed, {
      'b.sor': { graph: straightTrace(12000, -20, 0.5) },
      'c.sor': {},
    })
    for (const path of ['a.sor', 'b.sor', 'c.sor']) files.toggleCompare(path)
    files.toggleTraceHidden('b.sor')
    const [first] = cursorRows()
    expect([...first.dbByFile]).toEqual([
      ['a.sor', -10.25],
      ['b.sor', -20.5],
      ['c.sor', null],
    ])
  })

  it('moves levels but not differences into dBm', async () => {
    const files = await currentFileWith()
    files.setUnitDbm(true)
    files.setLaunchPower('a.sor', 5)
    const rows = cursorRows()
    expect(levels(rows)).toEqual([
      ['B', 4.75],
      ['C', 4.25],
      ['A', 3.75],
    ])
    expect(sectionRows(rows).map((section) => section.perFile.get('a.sor')?.dY)).toEqual([-0.5, -0.5])
  })

  it('is empty without a current file', async () => {
    await openWorkspace({ 'a.sor': { graph: trace, cursors: placed } })
    expect(cursorRows()).toEqual([])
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

  it('pairs neighbours in distance order', async () => {
    await currentFileWith()
    expect(sectionRows(cursorRows()).map((section) => `${section.from.label}→${section.to.label}`)).toEqual(['B→C', 'C→A'])
  })
})

describe('cursorIndexByLabel', () => {
  it.each([
    { label: 'C', index: 2 },
    { label: 'B', index: 1 },
    { label: 'Q', index: -1 },
  ])('$label is at $index in the store', async ({ label, index }) => {
    await currentFileWith()
    expect(cursorIndexByLabel(label)).toBe(index)
  })

  it('takes the first of two cursors bearing one label', async () => {
    await currentFileWith([
      { label: 'A27', distance_m: 1 },
      { label: 'A27', distance_m: 2 },
    ])
    expect(cursorIndexByLabel('A27')).toBe(0)
  })
})
