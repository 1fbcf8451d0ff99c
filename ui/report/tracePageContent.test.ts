import { describe, expect, it } from 'vitest'
import { bidirectionalReply } from '../rules/bidirectionalFixtures'
import { viewSettings } from '../rules/recordFixtures'
import type { ChartSection, PageContent, PageSection, TableSection } from './batchPageModel'
import { eventfulRecord, eventfulSamples } from './batchPdfTestPages'
import { tracePage, type TracePageInput } from './tracePageContent'
import { batchJudging, failing } from './batchFixtures'
import { judgedLink } from '../rules/verdictFixtures'

function input(changes: Partial<TracePageInput> = {}): TracePageInput {
  return {
    settings: viewSettings(),
    byline: 'by Quillon · v1 · printed 2026-12-15 10:00',
    trace: { path: '/traces/east.sor', record: eventfulRecord(), samples: eventfulSamples },
    error: null,
    markers: [],
    cursors: [],
    judging: batchJudging,
    judged: null,
    traceLink: null,
    pair: null,
    ...changes,
  }
}

function outline(page: PageContent): string[] {
  return page.sections.map((section) => ('heading' in section ? `${section.kind}: ${section.heading ?? ''}` : section.kind))
}

function chart(page: PageContent): ChartSection {
  const found = page.sections.find((section): section is ChartSection => section.kind === 'chart')
  if (found == null) throw new Error('no chart')
  return found
}

function table(page: PageContent, heading: string): TableSection {
  const found = page.sections.find((section): section is TableSection => section.kind === 'table' && section.heading === heading)
  if (found == null) throw new Error(`no table ${heading}`)
  return found
}

function firstAndLast(points: Float64Array): number[][] {
  return [
    [points[0], points[1]],
    [points[points.length - 2], points[points.length - 1]],
  ]
}

describe('tracePage', () => {
  it('holds what the report page holds, in its order', () => {
    const page = tracePage(
      input({
        markers: [{ distance_m: 700, tag: 'manhole 4', note: 'splice tray', created_at: 0 }],
        cursors: [
          { label: 'B', distance_m: 2000 },
          { label: 'A', distance_m: 1000 },
        ],
        traceLink: judgedLink({ link_end_m: 2042.18, link_end_event: 3, fibre_end_event: 3 }),
      }),
    )
    expect(page.header).toEqual({
      title: 'OTDR Trace Report',
      byline: 'by Quillon · v1 · printed 2026-12-15 10:00',
      file: 'east.sor',
      details: [expect.stringMatching(/^Acquired: 2023-11-1\d \d\d:\d\d UTC[+-]\d{4}$/)],
    })
    expect(outline(page)).toEqual([
      'fields: ',
      'fields: Test Setup',
      'fields: Summary',
      'chart',
      'table: Cursor Measurements',
      'table: ',
      'table: Annotations',
      'table: Link Events',
    ])
    expect(page.sections[2]).toMatchObject({
      rows: [[['Link Loss', '1.234 dB'], ['Link ORL', '41.50 dB'], ['Fiber End', '2,042.18 m'], ['Events', '3']]],
    })
    expect(table(page, 'Cursor Measurements').rows).toEqual([
      ['A', '1,000.00 m', '-0.35'],
      ['B', '2,000.00 m', '-0.70'],
    ])
    expect(table(page, 'Annotations').rows).toEqual([['manhole 4', '700.00 m', 'splice tray']])
    expect(table(page, 'Link Events').rows).toEqual([
      ['1', '0.00', 'Found event - reflective (launch)', '0.120', '-45.00', '0.120', '0.000'],
      ['2', '1,021.09', 'Found event - non-reflective', '0.310', '—', '0.430', '0.000'],
      ['3', '2,042.18', 'End of fibre - non-reflective', '0.000', '—', '0.430', ''],
    ])
    expect(chart(page)).toMatchObject({
      events: [0, expect.closeTo(1021.09, 2), expect.closeTo(2042.18, 2)],
      markers: [{ x: 700, label: 'manhole 4' }],
      cursors: [
        { x: 2000, label: 'B' },
        { x: 1000, label: 'A' },
      ],
    })
  })

  it('says under the events which numbers the thresholds hide', () => {
    const page = tracePage(input({ settings: viewSettings({ lossThresholdDb: 0.5 }) }))
    expect(table(page, 'Link Events').rows.map((row) => row[0])).toEqual(['1', '3'])
    expect(page.sections.at(-1)).toEqual({ kind: 'note', text: 'Event 2 is hidden by the display thresholds.' })
  })

  it('carries the verdict after the summary: the result with its limits, the cords, the link and the reasons', () => {
    const page = tracePage(input({ judged: { ...failing, limits_name: 'Acme 2024' } }))
    expect(outline(page).slice(2, 5)).toEqual(['fields: Summary', 'fields: Verdict', 'chart'])
    expect(page.sections[3]).toEqual({
      kind: 'fields',
      heading: 'Verdict',
      rows: [
        [['Result', 'FAIL — limits: Acme 2024']],
        [['Cords', 'Launch cord 1,000 m · Receive cord 1,000 m']],
        [['Limits', 'Splice loss ≤ 0.30 dB · Connector loss ≤ 0.75 dB · Reflectance ≤ -35.0 dB']],
        [['Link', '0.00 m – 10,000.00 m, length 10,000.00 m, loss 2.500 dB, attenuation 0.250 dB/km']],
        [['Reason', 'Event 1 at 2,042.18 m: splice loss 0.412 dB > 0.30 dB']],
      ],
    })
    expect(outline(tracePage(input({ judged: null })))).not.toContain('fields: Verdict')
  })

  it('draws the chart in the display unit, and in dBm from the launch power when switched on', () => {
    const settings = viewSettings({ distanceUnit: 'km', unitDbm: true, launchPowers: new Map([['/traces/east.sor', 5]]) })
    const drawn = chart(tracePage(input({ settings })))
    expect(drawn.x.name).toBe('Distance (km)')
    expect(drawn.y.name).toBe('dBm')
    expect(firstAndLast(drawn.lines[0].points)).toEqual([
      [0, 5],
      [2.5, expect.closeTo(5 - 0.875, 9)],
    ])
    expect(drawn.events[2]).toBeCloseTo(2.04218, 5)
    expect(drawn.x.ticks.map((tick) => tick.label)).toEqual(['0.0', '0.5', '1.0', '1.5', '2.0', '2.5'])
    expect(drawn.y.min).toBeLessThan(5 - 0.875)
    expect(drawn.y.max).toBeGreaterThan(5)
  })

  it('adds both directions for a pair, with B drawn from the far end onto A', () => {
    const pair = { b: { path: '/traces/west.sor', record: eventfulRecord(), samples: eventfulSamples }, analysis: bidirectionalReply() }
    const page = tracePage(input({ pair }))
    expect(outline(page)).toEqual([
      'fields: ',
      'fields: Test Setup',
      'fields: Summary',
      'chart',
      'fields: Both Directions',
      'table: ',
      'table: ',
      'table: Link Events',
    ])
    const { lines, x, y } = chart(page)
    const [a, b] = lines
    expect(a).toMatchObject({ label: 'A → B: F-07', main: true })
    expect(b).toMatchObject({ label: 'B → A: F-07', main: false })
    // Both over the fibre alone, 0 to A's end at 2042.18 m: A without its samples past the end,
    // B from its own end at 2042.18 m back to its last sample before A's start.
    expect(firstAndLast(a.points)).toEqual([
      [0, 0],
      [2000, expect.closeTo(-0.7, 9)],
    ])
    expect(firstAndLast(b.points)).toEqual([
      [expect.closeTo(2042.18, 2), 0],
      [expect.closeTo(42.18, 2), expect.closeTo(-0.7, 9)],
    ])
    expect([x.min, x.max]).toEqual([0, expect.closeTo(2042.18, 2)])
    // The legend's two rows stand in the top 18 % of the plot, above every point.
    const highest = Math.max(...lines.flatMap((line) => [...line.points].filter((_, i) => i % 2 === 1)))
    expect(y.max - 0.18 * (y.max - y.min)).toBeGreaterThan(highest)
    expect(page.sections[4]).toMatchObject({ rows: [[['Trace A', 'east.sor'], ['Trace B', 'west.sor'], ['Link', 'FAIL']], expect.anything(), expect.anything(), expect.anything()] })
    const events = page.sections[5] as TableSection
    expect(events.rows[2]).toEqual(['7,250.50', 'Found event - non-reflective', '—', '0.412', '—', '—', '—', 'B→A only', { verdict: 'fail' }])
    expect((page.sections[6] as TableSection).rows[0]).toEqual(['0.00 m → 4,000.02 m', '0.350 dB/km', '0.330 dB/km', '0.340 dB/km'])
  })

  it('says so when the pair has not been analysed', () => {
    const pair = { b: { path: '/traces/west.sor', record: eventfulRecord(), samples: eventfulSamples }, analysis: null }
    const note: PageSection = { kind: 'note', text: 'Both Directions: west.sor has not been analysed with east.sor.' }
    expect(tracePage(input({ pair })).sections).toContainEqual(note)
  })

  it('gives a trace without a record its file name and the reason', () => {
    const page = tracePage(
      input({ trace: { path: '/traces/gone.sor', record: null, samples: null }, error: 'Unable to retrieve SOR data for path' }),
    )
    expect(page.header.file).toBe('gone.sor')
    expect(page.sections).toEqual([{ kind: 'note', text: 'No report: Unable to retrieve SOR data for path' }])
  })
})
