import { describe, expect, it } from 'vitest'
import { bidirectionalReply } from '../rules/bidirectionalFixtures'
import { viewSettings } from '../rules/recordFixtures'
import type { PageContent } from './batchPageModel'
import { createBatchDocument } from './batchPdfDocument'
import { eventfulRecord, eventfulSamples, pageTexts } from './batchPdfTestPages'
import { batchJudging, failing } from './batchFixtures'
import { recordPages, type LineShape, type RecordedPages, type TextShape } from './pageRecording'
import { tracePage } from './tracePageContent'

// A pair's page: its chart holds both directions' traces, a marker and a cursor.
const pairPage: PageContent = tracePage({
  settings: viewSettings(),
  byline: 'by Quillon · v1 · printed 2026-12-15 10:00',
  trace: { path: '/traces/east-07.sor', record: eventfulRecord(), samples: eventfulSamples },
  error: null,
  markers: [{ distance_m: 700, tag: 'manhole 4', note: 'splice tray', created_at: 0 }],
  cursors: [{ label: 'A', distance_m: 1200 }],
  judging: batchJudging,
  judged: failing,
  traceLink: null,
  pair: { b: { path: '/traces/west-07.sor', record: eventfulRecord(), samples: eventfulSamples }, analysis: bidirectionalReply() },
})

// A table of `rows` rows: long enough, it continues on further pages.
function tablePage(rows: number): PageContent {
  return {
    header: { title: 'OTDR Trace Report', byline: 'by Quillon', file: 'long.sor', details: [] },
    sections: [
      {
        kind: 'table',
        heading: 'Link Events',
        columns: [{ title: 'Type', numeric: false, weight: 1 }],
        rows: Array.from({ length: rows }, (_, index) => [`row ${index}`]),
      },
    ],
  }
}

async function pdfPages(content: PageContent): Promise<string[]> {
  const document = await createBatchDocument()
  document.addPage(content)
  return pageTexts(document.finish())
}

const texts = (page: RecordedPages[number]) => page.filter((shape): shape is TextShape => shape.kind === 'text')
const lines = (page: RecordedPages[number]) => page.filter((shape): shape is LineShape => shape.kind === 'line')

describe('recordPages', () => {
  // The PDF's text strings are the recording's texts, page by page and in the same order (as far
  // as the test's reader of PDF strings goes: printable ASCII, empty strings left out).
  it.each([
    { name: "a pair's page", content: pairPage, pages: 1 },
    { name: 'a table that continues on further pages', content: tablePage(100), pages: 2 },
  ])('holds every text the PDF draws, on the same pages: $name', async ({ content, pages }) => {
    const recorded = await recordPages(content)
    expect(recorded).toHaveLength(pages)
    const pdf = await pdfPages(content)
    const readable = (strings: string[]) => strings.map((text) => text.replace(/[^\x20-\x7e]/g, '')).filter((text) => text !== '')
    expect(recorded.map((page) => readable(texts(page).map((shape) => shape.text)))).toEqual(pdf.map((page) => readable(page.split('\n'))))
  })

  it('places the title, the file name and the numbered footer where the page drawing puts them', async () => {
    const recorded = await recordPages(tablePage(100))
    const [first, second] = recorded.map(texts)
    expect(first[0]).toMatchObject({ text: 'OTDR Trace Report', x: 40, y: 56, align: 'left', bold: true, size: 16, colour: '#212529' })
    expect(first.find((shape) => shape.text === 'long.sor')).toMatchObject({ x: 572, align: 'right', bold: true, size: 10 })
    expect(second[0]).toMatchObject({ text: 'long.sor (continued)', x: 40, bold: true })
    expect(second.at(-1)).toMatchObject({ text: 'Page 2 of 2', x: 306, y: 774, align: 'center', bold: false, size: 8 })
    // Widths are Helvetica's: the title's sixteen points, wider than the footer's eight.
    expect(first[0].width).toBeGreaterThan(100)
    expect(second.at(-1)!.width).toBeGreaterThan(30)
    expect(second.at(-1)!.width).toBeLessThan(first[0].width / 2)
  })

  it("draws each direction's trace as one polyline in its colour inside the axis frame, with the marker and the cursor", async () => {
    const [page] = await recordPages(pairPage)
    const frame = lines(page).find((shape) => shape.closed)!
    const [left, top, right, , , bottom] = frame.points
    for (const colour of ['#1971c2', '#e8590c']) {
      const trace = lines(page).filter((shape) => shape.stroke.colour === colour && shape.points.length > 4)
      expect(trace, colour).toHaveLength(1)
      const { points } = trace[0]
      expect(points.length).toBeGreaterThan(20)
      for (let index = 0; index < points.length; index += 2) {
        expect(points[index]).toBeGreaterThanOrEqual(left - 0.01)
        expect(points[index]).toBeLessThanOrEqual(right + 0.01)
        expect(points[index + 1]).toBeGreaterThanOrEqual(top - 0.01)
        expect(points[index + 1]).toBeLessThanOrEqual(bottom + 0.01)
      }
    }
    // The distance axis is named under the plot, the level axis turned on its side beside it.
    expect(texts(page).find((shape) => shape.text === 'Distance (m)')).toMatchObject({ angle: 0, align: 'center' })
    expect(texts(page).find((shape) => shape.text === 'dB')).toMatchObject({ angle: 90 })
    // The key events as dashed lines, the marker's tag and the cursor's label in their colours.
    expect(lines(page).some((shape) => shape.stroke.dash.length === 2 && shape.stroke.colour === '#868e96')).toBe(true)
    expect(texts(page).find((shape) => shape.text === 'manhole 4')).toMatchObject({ colour: '#d6336c', bold: true })
    expect(texts(page).find((shape) => shape.text === 'A' && shape.colour === '#5c940d')).toBeDefined()
  })
})
