// A report page's drawing as a list of shapes and texts per page, so that the same layout the
// PDF gets can be drawn on a canvas. The batch's page drawing runs against a jsPDF document
// that measures its texts as jsPDF does (Helvetica's own widths) but records what it draws
// instead of writing it; each text keeps its measured width, so a canvas with another sans-serif
// can set it into exactly that room.
import type { jsPDF } from 'jspdf'
import type { PageContent } from './batchPageModel'
import { BatchDocument } from './batchPdfDocument'

export type TextAlign = 'left' | 'right' | 'center'

/** How lines are stroked: colour, width in points, and dashes (none when empty). */
export interface Stroke {
  colour: string
  width: number
  dash: number[]
}

export interface TextShape {
  kind: 'text'
  text: string
  /** The anchor, on the text's baseline; `align` says which end or the middle it is. */
  x: number
  y: number
  align: TextAlign
  /** Degrees, counterclockwise. */
  angle: number
  bold: boolean
  size: number
  colour: string
  /** The text's width in Helvetica at its size, as the layout reckoned it. */
  width: number
}

export interface LineShape {
  kind: 'line'
  /** Points in order, x and y interleaved: a segment, a polyline or a closed outline. */
  points: number[]
  closed: boolean
  stroke: Stroke
}

export type Shape = TextShape | LineShape

/** Every page's shapes, first page first, in points from the page's top left corner. */
export type RecordedPages = Shape[][]

interface TextOptions {
  align?: TextAlign
  angle?: number
}

/**
 * Wraps `pdf` so that it measures as itself and records what is drawn into `pages`. The page
 * drawing may use only what the recording knows; anything else is a fault of this file, and
 * throws, rather than leaving a shape out of the picture unnoticed.
 */
function recordingDocument(pdf: jsPDF, pages: RecordedPages): jsPDF {
  let page: Shape[] = []
  pages.push(page)
  let bold = false
  let size = pdf.getFontSize()
  let textColour = '#000000'
  let stroke: Stroke = { colour: '#000000', width: 1, dash: [] }
  let path: number[] = []
  const add = (shape: Shape) => page.push(shape)
  const drawing: Record<string, (...args: never[]) => unknown> = {
    addPage: () => {
      page = []
      pages.push(page)
    },
    setPage: (number: number) => {
      page = pages[number - 1]
    },
    setFont: (name: string, style: string) => {
      pdf.setFont(name, style)
      bold = style === 'bold'
    },
    setFontSize: (points: number) => {
      pdf.setFontSize(points)
      size = points
    },
    setTextColor: (colour: string) => {
      textColour = colour
    },
    setDrawColor: (colour: string) => {
      stroke = { ...stroke, colour }
    },
    setLineWidth: (width: number) => {
      stroke = { ...stroke, width }
    },
    setLineDashPattern: (dash: number[]) => {
      stroke = { ...stroke, dash: [...dash] }
    },
    text: (text: string, x: number, y: number, options: TextOptions = {}) => {
      const width = pdf.getTextWidth(text)
      add({ kind: 'text', text, x, y, align: options.align ?? 'left', angle: options.angle ?? 0, bold, size, colour: textColour, width })
    },
    line: (x1: number, y1: number, x2: number, y2: number) => add({ kind: 'line', points: [x1, y1, x2, y2], closed: false, stroke }),
    rect: (x: number, y: number, width: number, height: number) =>
      add({ kind: 'line', points: [x, y, x + width, y, x + width, y + height, x, y + height], closed: true, stroke }),
    moveTo: (x: number, y: number) => {
      path = [x, y]
    },
    lineTo: (x: number, y: number) => {
      path.push(x, y)
    },
    stroke: () => {
      add({ kind: 'line', points: path, closed: false, stroke })
      path = []
    },
    // The PDF's own bytes are not wanted: the pages are.
    output: () => new ArrayBuffer(0),
  }
  const measuring = new Set<PropertyKey>(['getTextWidth', 'splitTextToSize', 'getFontSize'])
  // A call that answers nothing of its own answers with the document, as jsPDF's do.
  const recorder: jsPDF = new Proxy(pdf, {
    get(target, property) {
      if (measuring.has(property)) {
        const measure = Reflect.get(target, property) as (...args: unknown[]) => unknown
        return (...args: unknown[]) => measure.apply(target, args)
      }
      const draw = typeof property === 'string' ? drawing[property] : undefined
      if (draw == null) throw new Error(`the report picture does not draw jsPDF's ${String(property)}`)
      return (...args: never[]) => draw(...args) ?? recorder
    },
  })
  return recorder
}

/** The page drawn as the PDF draws it, over as many pages as it takes, footers numbered. */
export async function recordPages(content: PageContent): Promise<RecordedPages> {
  const { jsPDF } = await import('jspdf')
  const pages: RecordedPages = []
  const drawing = new BatchDocument(recordingDocument(new jsPDF({ orientation: 'portrait', unit: 'pt', format: 'letter' }), pages))
  drawing.addPage(content)
  drawing.finish()
  return pages
}
