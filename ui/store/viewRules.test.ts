// The rules bound to the store: they read the files in view and the settings when they run.
import { describe, expect, it, vi } from 'vitest'
import { sectionRows } from '../rules/cursors'
import { straightTrace } from '../rules/recordFixtures'
import { openWorkspace, sorRecord } from './testWorkspace'
import { useViewRules } from './viewRules'
import { useViewSettingsStore } from './viewSettings'

vi.mock('../bridge', () => ({ invoke: vi.fn() }))

describe('cursorRows', () => {
  // Falls 0.25 dB per km from -10 dB over 12 km.
  const trace = straightTrace(12000, -10, 0.25)
  const placed = [
    { label: 'A', distance_m: 5000 },
    { label: 'B', distance_m: 1000 },
    { label: 'C', distance_m: 3000 },
  ]

  async function currentFileWith(extra = {}) {
    const files = await openWorkspace({ 'a.sor': { graph: trace, cursors: placed }, ...extra })
    files.setCurrentFile('a.sor')
    return files
  }

  it('reads every compared trace, hidden or still loading', async () => {
    const files = await currentFileWith({
      'b.sor': { graph: straightTrace(12000, -20, 0.5) },
      'c.sor': {},
    })
    for (const path of ['a.sor', 'b.sor', 'c.sor']) files.toggleCompare(path)
    files.toggleTraceHidden('b.sor')
    const [first] = useViewRules().cursorRows()
    expect([...first.dbByFile]).toEqual([
      ['a.sor', -10.25],
      ['b.sor', -20.5],
      ['c.sor', null],
    ])
  })

  it('moves levels but not differences into dBm', async () => {
    await currentFileWith()
    useViewSettingsStore().setUnitDbm(true)
    useViewSettingsStore().setLaunchPower('a.sor', 5)
    const rows = useViewRules().cursorRows()
    expect(rows.map((row) => [row.label, row.dbByFile.get('a.sor')])).toEqual([
      ['B', 4.75],
      ['C', 4.25],
      ['A', 3.75],
    ])
    expect(sectionRows(rows).map((section) => section.perFile.get('a.sor')?.dY)).toEqual([-0.5, -0.5])
  })

  it('is empty without a current file', async () => {
    await openWorkspace({ 'a.sor': { graph: trace, cursors: placed } })
    expect(useViewRules().cursorRows()).toEqual([])
  })
})

describe('showTraceDetails', () => {
  it.each([
    { name: 'complete record', select: 'a.sor', compare: [], shown: true },
    { name: 'no current file', select: null, compare: [], shown: false },
    { name: 'record without general parameters', select: 'bare.sor', compare: [], shown: false },
    { name: 'record without key events', select: 'none.sor', compare: [], shown: false },
    { name: 'comparing', select: 'a.sor', compare: ['a.sor', 'b.sor'], shown: false },
    { name: 'one ticked file is no comparison', select: 'a.sor', compare: ['b.sor'], shown: true },
  ])('$name', async ({ select, compare, shown }) => {
    const files = await openWorkspace({
      'a.sor': { record: sorRecord() },
      'b.sor': { record: sorRecord() },
      'bare.sor': { record: sorRecord({ noGeneralParameters: true }) },
      'none.sor': { record: sorRecord({ noKeyEvents: true }) },
    })
    if (select) files.setCurrentFile(select)
    for (const path of compare) files.toggleCompare(path)
    expect(useViewRules().showTraceDetails()).toBe(shown)
  })
})

describe('settings', () => {
  it('follows a change of settings at once', async () => {
    await openWorkspace({ 'a.sor': { record: sorRecord() } })
    const rules = useViewRules()
    expect(rules.formatDistance(1234.5678)).toBe('1,234.57 m')
    useViewSettingsStore().setDistanceUnit('ft')
    useViewSettingsStore().setUseThousandsSeparator(false)
    expect(rules.formatDistance(1234.5678)).toBe('4050.4 ft')
  })
})
