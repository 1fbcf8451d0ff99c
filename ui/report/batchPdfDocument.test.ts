import { spawnSync } from 'node:child_process'
import { mkdtempSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { describe, expect, it } from 'vitest'
import { viewSettings } from '../rules/recordFixtures'
import type { PageContent, TableCell } from './batchPageModel'
import { createBatchDocument, standardFontText } from './batchPdfDocument'
import { eventfulRecord, eventfulSamples, pageStreams, pageTexts } from './batchPdfTestPages'
import { batchJudging, failing } from './batchFixtures'
import { tracePage } from './tracePageContent'

function page(path: string): PageContent {
  return tracePage({
    settings: viewSettings(),
    byline: 'by Quillon · v1 · printed 2026-12-15 10:00',
    trace: { path, record: eventfulRecord(), samples: eventfulSamples },
    error: null,
    markers: [{ distance_m: 700, tag: 'manhole 4', note: 'splice tray', created_at: 0 }],
    cursors: [],
    judging: batchJudging,
    judged: failing,
    traceLink: null,
    pair: null,
  })
}

function tablePage(rows: number): PageContent {
  const verdicts = ['pass', 'fail', null] as const
  const cells = (index: number): TableCell[] => [`row ${index}`, { verdict: verdicts[index % 3] }]
  return {
    header: { title: 'Cable report', byline: 'by Quillon', file: null, details: [] },
    sections: [
      {
        kind: 'table',
        heading: 'Summary',
        columns: [
          { title: 'File', numeric: false, weight: 3 },
          { title: 'Result', numeric: false, weight: 1 },
        ],
        rows: Array.from({ length: rows }, (_, index) => cells(index)),
      },
    ],
  }
}

async function drawn(pages: PageContent[]): Promise<{ pdf: ArrayBuffer; count: number }> {
  const document = await createBatchDocument()
  pages.forEach((content) => document.addPage(content))
  const count = document.pageCount
  return { pdf: document.finish(), count }
}

describe('BatchDocument', () => {
  it('numbers every footer and heads each trace page with its file name and event rows', async () => {
    const { pdf, count } = await drawn([tablePage(3), page('/traces/east-07.sor'), page('/traces/west-07.sor')])
    const texts = pageTexts(pdf)
    expect(count).toBe(3)
    expect(texts).toHaveLength(3)
    texts.forEach((text, index) => expect(text).toContain(`Page ${index + 1} of 3`))
    expect(texts[1]).toContain('east-07.sor')
    expect(texts[1]).not.toContain('west-07.sor')
    expect(texts[1]).toContain('Link Events')
    // The last key event's row: number, distance, type, loss (its reflectance, stored as 0, is not
    // measured: a dash, which this reader of plain text strings does not see).
    expect(texts[1]).toMatch(/3\n2,042\.18\nEnd of fibre - non-reflective\n0\.000\n/)
    expect(texts[1]).toContain('manhole 4')
    expect(texts[2]).toContain('west-07.sor')
  })

  it("writes the chart's lines to a hundredth of a point", async () => {
    const [, stream] = pageStreams((await drawn([tablePage(3), page('/traces/east-07.sor')])).pdf)
    const lineTos = stream.split('\n').filter((line) => line.endsWith(' l'))
    // The trace's polyline, the ticks and the event marks.
    expect(lineTos.length).toBeGreaterThan(40)
    for (const line of lineTos) expect(line).toMatch(/^-?\d+\.?\d{0,2} -?\d+\.?\d{0,2} l$/)
  })

  it('writes verdicts as words', async () => {
    const texts = pageTexts((await drawn([tablePage(3)])).pdf)
    expect(texts[0]).toMatch(/row 0\npass\nrow 1\nFAIL\nrow 2\n/)
  })

  it('sets a long table in smaller type before it continues it on a further page', async () => {
    expect((await drawn([tablePage(60)])).count).toBe(1)
    const { pdf, count } = await drawn([tablePage(200)])
    const texts = pageTexts(pdf)
    expect(count).toBeGreaterThan(1)
    expect(texts).toHaveLength(count)
    expect(texts[1]).toContain('Cable report (continued)')
    // The column heads are repeated, and no row is lost or drawn twice.
    expect(texts[1]).toContain('Result')
    const rows = texts.flatMap((text) => text.split('\n').filter((line) => line.startsWith('row ')))
    expect(rows).toEqual(Array.from({ length: 200 }, (_, index) => `row ${index}`))
    expect(texts[count - 1]).toContain(`Page ${count} of ${count}`)
  })

  it("wraps a cover's long file names and a long lone field over further lines, cutting none", async () => {
    const longName = 'ELMMIL0001_1550_Rack7_Tray12_Port03_after_repair_2026-12-15.sor'
    const pairName = 'MILELM0002_1550_Rack7_Tray12.sor + ELMMIL0002_1550_Rack7_Tray12.sor'
    const limits = `Acme 2024: ${Array.from({ length: 12 }, (_, index) => `Limit ${index} ≤ 0.30 dB`).join(' · ')}`
    const cover: PageContent = {
      header: { title: 'Cable report', byline: 'by Quillon', file: null, details: [] },
      sections: [
        { kind: 'fields', heading: null, rows: [[['Date', 'today'], ['Result', '2 passed']], [['Limits', limits]]] },
        {
          kind: 'table',
          heading: 'Summary',
          columns: [
            { title: 'File', numeric: false, weight: 1, wraps: true },
            { title: 'Fiber ID', numeric: false, weight: 1 },
            { title: 'Length (m)', numeric: true, weight: 1 },
            { title: 'Result', numeric: false, weight: 1 },
          ],
          rows: [
            [longName, 'F-01', '2,042.18', { verdict: 'pass' }],
            [pairName, 'F-02', '2,043.00', { verdict: 'fail' }],
            ['short.sor', 'F-03', '12.00', { verdict: 'pass' }],
          ],
        },
      ],
    }
    const [text] = pageTexts((await drawn([cover])).pdf)
    expect(text).not.toContain('…')
    const lines = text.split('\n')
    // The lines a text was wrapped over, the row's other cells dropped, joined without the breaks.
    const wrapped = (whole: string, otherCells: string[]) => {
      const start = lines.findIndex((line) => line !== '' && whole.startsWith(line))
      const end = lines.findIndex((line, at) => at > start && line !== '' && whole.endsWith(line))
      const parts = lines.slice(start, end + 1).filter((line) => !otherCells.includes(line))
      return { count: parts.length, text: parts.join('').replaceAll(' ', '') }
    }
    const squeezed = (whole: string) => standardFontText(whole).replaceAll(' ', '')
    for (const [whole, otherCells] of [
      [longName, ['F-01', '2,042.18', 'pass']],
      [pairName, ['F-02', '2,043.00', 'FAIL']],
      [limits, []],
    ] as const) {
      const { count, text: found } = wrapped(standardFontText(whole), [...otherCells])
      expect(count, whole).toBeGreaterThan(1)
      expect(found).toBe(squeezed(whole))
    }
  })

  it.skipIf(spawnSync('pdftotext', ['-v']).error != null)('gives pdftotext the file name on page 2', async () => {
    const { pdf } = await drawn([tablePage(3), page('/traces/east-07.sor')])
    const file = path.join(mkdtempSync(path.join(tmpdir(), 'batch-pdf-')), 'batch.pdf')
    writeFileSync(file, Buffer.from(pdf))
    const text = spawnSync('pdftotext', ['-f', '2', '-l', '2', file, '-'], { encoding: 'utf8' }).stdout
    expect(text).toContain('east-07.sor')
    expect(text).toContain('Page 2 of 2')
    expect(text).toContain('OTDR Trace Report')
    expect(text).toContain('FAIL — limits: custom')
    expect(text).toContain('Launch cord 1,000 m · Receive cord 1,000 m')
    expect(text).toContain('Event 1 at 2,042.18 m: splice loss 0.412 dB > 0.30 dB')
  })
})

describe('standardFontText', () => {
  it.each([
    { text: 'Loss A→B', expected: 'Loss A->B' },
    { text: '— · µ é', expected: '— · µ é' },
    { text: 'Δ Loss ≤ 0.3', expected: 'd Loss <= 0.3' },
    { text: 'splice 接続', expected: 'splice ??' },
  ])('$text', ({ text, expected }) => {
    expect(standardFontText(text)).toBe(expected)
  })
})
