import { describe, expect, it } from 'vitest'
import { bidirectionalReply } from '../rules/bidirectionalFixtures'
import { viewSettings } from '../rules/recordFixtures'
import type { TableEntry, TraceTableRow } from '../rules/traceTable'
import { failedRow } from '../rules/traceTableFixtures'
import type { TableSection } from './batchPageModel'
import { batchJudging, tableFigures, tableRow } from './batchFixtures'
import { coverPage, verdictCounts, verdictCountText } from './coverPage'
import { entryJudgedLink } from './verdictBlock'

function row(name: string, changes: Partial<TraceTableRow> = {}): TraceTableRow {
  return tableRow(name, { shown_events: 4, ...changes })
}

const unreadable = { ...failedRow('/traces/gone.sor', 'Unable to retrieve SOR data for path'), verdict: null }

const pair: TableEntry = {
  kind: 'pair',
  a: row('east.sor'),
  b: row('west.sor', { fibre_length_m: 12_344.5, end_to_end_loss_db: 4.7, attenuation_db_per_km: 0.3807, optical_return_loss_db: null }),
  analysis: bidirectionalReply(),
}

const entries: TableEntry[] = [
  { kind: 'trace', row: row('a.sor') },
  { kind: 'trace', row: row('b.sor', { verdict: 'fail', pass: false }) },
  pair,
  { kind: 'trace', row: unreadable },
  { kind: 'pair', a: row('c.sor'), b: row('d.sor'), analysis: null },
]

function cover(settings = viewSettings(), judging = batchJudging) {
  return coverPage({
    settings,
    judging,
    byline: 'by Quillon',
    date: '2026-12-15 10:00',
    figures: tableFigures(settings, entries),
    judged: entries.map(entryJudgedLink),
  })
}

function summary(settings = viewSettings()): TableSection {
  const table = cover(settings).sections[1]
  if (table.kind !== 'table') throw new Error('no summary table')
  return table
}

describe('verdict counts', () => {
  it("count each trace and each pair once, by the judge's verdict", () => {
    expect(verdictCounts(entries.map((entry) => entryJudgedLink(entry)?.verdict ?? null))).toEqual({ passed: 1, failed: 2, unjudged: 2 })
  })

  it.each([
    { counts: { passed: 12, failed: 2, unjudged: 0 }, text: '12 passed, 2 failed' },
    { counts: { passed: 0, failed: 0, unjudged: 3 }, text: '0 passed, 0 failed, 3 not judged' },
  ])('read "$text"', ({ counts, text }) => {
    expect(verdictCountText(counts)).toBe(text)
  })
})

describe('coverPage', () => {
  it('gives the title, the date, the verdict count, the limits with their name and the cords above the summary', () => {
    const page = coverPage({
      settings: viewSettings(),
      judging: { ...batchJudging, limitsName: 'Acme 2024', limits: { ...batchJudging.limits, maxLinkLossDb: 12 } },
      byline: 'by Quillon',
      date: '2026-12-15 10:00',
      figures: tableFigures(viewSettings(), entries),
      judged: entries.map(entryJudgedLink),
    })
    expect(page.header).toEqual({ title: 'Cable report', byline: 'by Quillon', file: null, details: [] })
    expect(page.sections[0]).toEqual({
      kind: 'fields',
      heading: null,
      rows: [
        [['Date', '2026-12-15 10:00'], ['Result', '1 passed, 2 failed, 2 not judged']],
        [['Limits', 'Acme 2024: Splice loss ≤ 0.30 dB · Connector loss ≤ 0.75 dB · Reflectance ≤ -35.0 dB · Link loss ≤ 12.00 dB']],
        [['Cords', 'Launch cord 1,000 m · Receive cord 1,000 m']],
      ],
    })
  })

  it('lists every entry with the figures the table shows, a pair with those of its analysis', () => {
    const table = summary()
    expect(table.columns.map((column) => column.title)).toEqual([
      'File', 'Fiber ID', 'Wavelength (nm)', 'Length (m)', 'Loss (dB)', 'Atten. (dB/km)', 'ORL (dB)', 'Events', 'Result',
    ])
    expect(table.rows).toEqual([
      ['a.sor', 'F-07', '1550', '12,345.68', '4.500', '0.365', '32.15', '4', { verdict: 'pass' }],
      ['b.sor', 'F-07', '1550', '12,345.68', '4.500', '0.365', '32.15', '4', { verdict: 'fail' }],
      // The far end, where both directions meet, is not one of the pair's events.
      ['east.sor + west.sor', 'F-07', '1550', '12,345.09', '4.600', '0.373', '32.15', '3', { verdict: 'fail' }],
      ['gone.sor', '—', '—', '—', '—', '—', '—', '—', { verdict: null }],
      ['c.sor + d.sor', 'F-07', '1550', '12,345.68', '4.500', '0.365', '32.15', '—', { verdict: null }],
    ])
  })

  it('follows the display unit for lengths and attenuations', () => {
    const table = summary(viewSettings({ distanceUnit: 'mi', useThousandsSeparator: false }))
    expect(table.columns[3].title).toBe('Length (mi)')
    expect(table.columns[5].title).toBe('Atten. (dB/mi)')
    expect(table.rows[0].slice(3, 6)).toEqual(['7.6712', '4.500', '0.587'])
  })
})
