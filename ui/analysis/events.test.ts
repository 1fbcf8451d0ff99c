import { describe, expect, it, vi } from 'vitest'
import {
  comparedEventText,
  eventComparisonRows,
  groupEventsByDistance,
  linkEventCounts,
  linkEventCountsNote,
  type PlacedEvent,
} from './events'
import { linkEventRows } from '../rules/linkEventRows'
import { defaultViewSettings } from '../rules/settings'
import { NOT_MEASURED } from '../rules/events'
import { straightTrace } from '../rules/recordFixtures'
import { openWorkspace, sorRecord } from '../store/testWorkspace'
import { useViewSettingsStore } from '../store/viewSettings'

vi.mock('../bridge', () => ({ invoke: vi.fn() }))

const splice = { loss: 0.123, reflectance: -45.67 }

function placed(path: string, distance_m: number, event_loss = 0): PlacedEvent<{ event_loss: number; event_reflectance: number }> {
  return { path, distance_m, event: { event_loss, event_reflectance: 0 } }
}

describe('groupEventsByDistance', () => {
  it.each([
    {
      name: '0, 8 and 16 m give two rows, anchored at each first event',
      items: [placed('t1', 0), placed('t2', 8), placed('t1', 16)],
      rows: [
        { at: 0, present: ['t1', 't2'] },
        { at: 16, present: ['t1'] },
      ],
    },
    {
      name: 'exactly 10 m apart share a row',
      items: [placed('t1', 100), placed('t2', 110)],
      rows: [{ at: 100, present: ['t1', 't2'] }],
    },
    {
      name: '10.01 m apart do not',
      items: [placed('t1', 100), placed('t2', 110.01)],
      rows: [
        { at: 100, present: ['t1'] },
        { at: 110.01, present: ['t2'] },
      ],
    },
    {
      name: 'items are sorted by distance before grouping',
      items: [placed('t2', 500), placed('t1', 20)],
      rows: [
        { at: 20, present: ['t1'] },
        { at: 500, present: ['t2'] },
      ],
    },
    { name: 'no events, no rows', items: [], rows: [] },
  ])('$name', ({ items, rows }) => {
    const got = groupEventsByDistance(['t1', 't2'], items)
    expect(got.map((row) => ({ at: row.distance_m, present: [...row.perFile].filter(([, e]) => e).map(([p]) => p) }))).toEqual(rows)
    for (const row of got) expect([...row.perFile.keys()]).toEqual(['t1', 't2'])
  })

  it('keeps the farther of two events of one trace inside a group', () => {
    const [row] = groupEventsByDistance(['t1'], [placed('t1', 0, 100), placed('t1', 6, 200)])
    expect(row.perFile.get('t1')).toEqual({ event_loss: 200, event_reflectance: 0 })
  })
})

describe('link events heading', () => {
  it.each([
    { counts: { shown: 3, hidden: 0 }, note: '(3 shown)' },
    { counts: { shown: 7, hidden: 2 }, note: '(7 shown , 2 hidden by thresholds)' },
    { counts: { shown: 0, hidden: 0 }, note: '(0 shown)' },
  ])('$note', ({ counts, note }) => {
    expect(linkEventCountsNote(counts)).toBe(note)
  })

  it('has no counts for a record without key events', () => {
    expect(linkEventCounts(defaultViewSettings(), sorRecord({ noKeyEvents: true }))).toBeNull()
  })
})

describe('link event rows', () => {
  const record = sorRecord({
    events: [
      { at: 0, code: '1F9999', lossDb: 0.5, reflectanceDb: -45.678 },
      { at: 1234.5678, code: '0F9999', lossDb: 0.02 },
      { at: 2000, code: '0F9999', lossDb: 0.3 },
    ],
    end: { at: 5000, code: '0E9999', lossDb: 0.01, reflectanceDb: -14.2 },
  })

  it('shows the events passing the thresholds, then the end of the link', async () => {
    await openWorkspace({ 'a.sor': { record } })
    expect(linkEventRows(useViewSettingsStore().values, record)).toEqual([
      { key: 'event-0', number: 1, distance: '0.00', type: 'Found event - reflective', launch: true, reflectance: '-45.68', loss: '0.500', slope: '0.000', cumulativeLoss: '—', outsideLink: false, failing: null },
      { key: 'event-1', number: 3, distance: '2,000.00', type: 'Found event - non-reflective', launch: false, reflectance: '-50.00', loss: '0.300', slope: '0.000', cumulativeLoss: '—', outsideLink: false, failing: null },
      { key: 'end-of-link', number: 4, distance: '5,000.00', type: 'End of fibre - non-reflective', launch: false, reflectance: '-14.20', loss: '0.010', slope: '', cumulativeLoss: '—', outsideLink: false, failing: null },
    ])
    expect(linkEventCounts(useViewSettingsStore().values, record)).toEqual({ shown: 2, hidden: 1 })
  })

  it('keeps the end-of-link row under any threshold and loses the launch badge with its event', async () => {
    await openWorkspace({ 'a.sor': { record } })
    useViewSettingsStore().setLossThreshold(5)
    useViewSettingsStore().setReflectanceThreshold(-10)
    expect(linkEventRows(useViewSettingsStore().values, record).map((row) => [row.key, row.launch])).toEqual([['end-of-link', false]])
    expect(linkEventCounts(useViewSettingsStore().values, record)).toEqual({ shown: 0, hidden: 3 })
  })

  it('shows the em dash for a reflectance the instrument did not measure', async () => {
    const unmeasured = sorRecord({ events: [{ at: 1000, lossDb: 0.2 }], end: { at: 5000 } })
    unmeasured.key_events!.key_events[0].event_reflectance = NOT_MEASURED
    unmeasured.key_events!.last_key_event.event_reflectance = NOT_MEASURED
    await openWorkspace({ 'a.sor': { record: unmeasured } })
    expect(linkEventRows(useViewSettingsStore().values, unmeasured).map((row) => [row.loss, row.reflectance])).toEqual([
      ['0.200', '—'],
      ['0.200', '—'],
    ])
  })

  it('keys every row apart when the file gives two events one number', () => {
    const renumbered = sorRecord({ events: [{ at: 1000, lossDb: 0.2 }, { at: 2000, lossDb: 0.2 }], end: { at: 5000 } })
    renumbered.key_events!.key_events[1].event_number = 1
    const keys = linkEventRows(defaultViewSettings(), renumbered).map((row) => row.key)
    expect(new Set(keys).size).toBe(3)
  })

  it('writes distances with two decimals in every unit', async () => {
    await openWorkspace({ 'a.sor': { record } })
    useViewSettingsStore().setDistanceUnit('km')
    expect(linkEventRows(useViewSettingsStore().values, record)[2].distance).toBe('5.00')
  })
})

describe('eventComparisonRows', () => {
  it('merges the compared traces in selection order and keeps a column for a record still loading', async () => {
    const files = await openWorkspace({
      't1.sor': { record: sorRecord({ events: [{ at: 0 }, { at: 16 }], end: { at: 3000 } }), graph: straightTrace(100, 0, 0) },
      't2.sor': { record: sorRecord({ events: [{ at: 8 }], end: { at: 3004 } }), graph: straightTrace(100, 0, 0) },
    })
    files.toggleCompare('t2.sor')
    files.toggleCompare('t1.sor')
    files.toggleCompare('later.sor')
    const rows = eventComparisonRows(useViewSettingsStore().values, [...files.selectedForCompare], files.files)
    expect(rows.map((row) => Math.round(row.distance_m))).toEqual([0, 16, 3000])
    expect([...rows[0].perFile.keys()]).toEqual(['t2.sor', 't1.sor', 'later.sor'])
    expect(rows.map((row) => [...row.perFile.values()].map((event) => event != null))).toEqual([
      [true, true, false],
      [false, true, false],
      [true, true, false],
    ])
  })
})

describe('comparedEventText', () => {
  it.each([
    { event: splice, text: '0.123 / -45.67' },
    { event: { loss: 0.123, reflectance: null }, text: '0.123 / —' },
    { event: null, text: '—' },
  ])('$text', ({ event, text }) => {
    expect(comparedEventText(event)).toBe(text)
  })
})
