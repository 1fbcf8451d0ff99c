// The batch report drawn with jsPDF: US Letter pages of real text in Helvetica and vector lines,
// so that the text can be searched and copied and three hundred pages stay small. Each page's
// content is drawn as it arrives. A page whose tables do not fit is first set in a smaller type,
// down to a floor; only past the floor do its tables continue on a further page, under the same
// file name. Every footer reads "Page n of N" once the last page is known.
import type { jsPDF } from 'jspdf'
import type {
  ChartAxis,
  ChartSection,
  FieldsSection,
  NoteSection,
  PageContent,
  PageHeader,
  PageSection,
  TableCell,
  TableSection,
} from './batchPageModel'
import { letterHeightPt, letterWidthPt } from './pdf'
import { verdictText, type VerdictWord } from '../rules/verdict'

const MARGIN = 40
const CONTENT_WIDTH = letterWidthPt - 2 * MARGIN
const HEADER_HEIGHT = 48
const CONTINUED_HEADER_HEIGHT = 24
const FOOTER_HEIGHT = 36
const SECTION_GAP = 8
const CELL_PADDING = 3
const CHART_HEIGHT = 210
/** The type sizes a page is set in: the largest at which everything fits, never below the last. */
const TYPE_SIZES = [9, 8.5, 8, 7.5, 7, 6.5, 6]
const LINE_FACTOR = 1.45

const BLACK = '#212529'
const GREY = '#6c757d'
const RULE = '#adb5bd'
const GRID = '#e9ecef'
const PASS_COLOUR = '#2f9e44'
const FAIL_COLOUR = '#c92a2a'
const MAIN_TRACE = '#1971c2'
const OTHER_TRACE = '#e8590c'
const EVENT_COLOUR = '#868e96'
const MARKER_COLOUR = '#d6336c'
const CURSOR_COLOUR = '#5c940d'

// Helvetica carries Windows-1252's characters only; the few others the report's texts use are
// spelt out, and anything else shows as "?" rather than as a wrong letter.
const SPELT_OUT: Record<string, string> = { '→': '->', '←': '<-', Δ: 'd', '≤': '<=', '≥': '>=', λ: 'lambda' }
const WINDOWS_1252_EXTRAS = new Set('€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ')

export function standardFontText(text: string): string {
  let result = ''
  for (const character of text) {
    const code = character.codePointAt(0) ?? 0
    const printable = (code >= 0x20 && code <= 0x7e) || (code >= 0xa0 && code <= 0xff)
    if (printable || WINDOWS_1252_EXTRAS.has(character)) result += character
    else result += SPELT_OUT[character] ?? (character === '\t' ? ' ' : '?')
  }
  return result
}

function lineHeight(size: number): number {
  return size * LINE_FACTOR
}

function headingHeight(size: number): number {
  return lineHeight(size + 1.5)
}

// Where a fields row's pairs sit: each pair's share of the width (a lone pair has all of it) and
// the part of it its label takes.
function fieldsGeometry(row: readonly unknown[]): { width: number; labelWidth: number } {
  const share = CONTENT_WIDTH / Math.max(row.length, 3)
  return { width: row.length === 1 ? CONTENT_WIDTH : share, labelWidth: Math.min(72, share * 0.45) }
}

/** Draws pages into one jsPDF document. */
export class BatchDocument {
  private readonly pdf: jsPDF
  private pages = 0
  private y = 0
  private size = TYPE_SIZES[0]
  private header: PageHeader | null = null

  constructor(pdf: jsPDF) {
    this.pdf = pdf
  }

  get pageCount(): number {
    return this.pages
  }

  /** Draws one page's content, on as many pages as it takes. */
  addPage(content: PageContent): void {
    this.header = content.header
    this.startPage()
    this.drawHeader(content.header)
    this.size = this.fittingSize(content.sections)
    content.sections.forEach((section, index) => {
      if (index > 0) this.y += SECTION_GAP
      this.drawSection(section)
    })
  }

  /** The finished PDF's bytes, with every footer numbered. */
  finish(): ArrayBuffer {
    for (let page = 1; page <= this.pages; page++) {
      this.pdf.setPage(page)
      this.setType(8, 'normal', GREY)
      this.pdf.text(`Page ${page} of ${this.pages}`, letterWidthPt / 2, letterHeightPt - FOOTER_HEIGHT / 2, {
        align: 'center',
      })
    }
    return this.pdf.output('arraybuffer')
  }

  private get bottom(): number {
    return letterHeightPt - FOOTER_HEIGHT
  }

  private startPage(): void {
    if (this.pages > 0) this.pdf.addPage('letter', 'portrait')
    this.pages += 1
    this.y = MARGIN
  }

  // A page the tables of the previous one continue on, headed by the same file name.
  private continuePage(): void {
    this.startPage()
    const header = this.header
    this.setType(9, 'bold', GREY)
    this.write(`${header?.file ?? header?.title ?? ''} (continued)`, MARGIN, this.y + 9)
    this.y += CONTINUED_HEADER_HEIGHT
  }

  private ensureRoom(height: number): void {
    if (this.y + height > this.bottom) this.continuePage()
  }

  private setType(size: number, style: 'normal' | 'bold', colour = BLACK): void {
    this.pdf.setFont('helvetica', style)
    this.pdf.setFontSize(size)
    this.pdf.setTextColor(colour)
  }

  private write(text: string, x: number, y: number, align: 'left' | 'right' | 'center' = 'left'): void {
    this.pdf.text(standardFontText(text), x, y, { align })
  }

  // The text cut to `width` in the current type, ending in "…" when cut.
  private fitted(text: string, width: number): string {
    const plain = standardFontText(text)
    if (this.pdf.getTextWidth(plain) <= width) return plain
    let low = 0
    let high = plain.length
    while (low < high) {
      const middle = Math.ceil((low + high) / 2)
      if (this.pdf.getTextWidth(`${plain.slice(0, middle)}…`) <= width) low = middle
      else high = middle - 1
    }
    return `${plain.slice(0, low)}…`
  }

  private rule(y: number, colour = RULE): void {
    this.pdf.setDrawColor(colour)
    this.pdf.setLineWidth(0.5)
    this.pdf.line(MARGIN, y, MARGIN + CONTENT_WIDTH, y)
  }

  private drawHeader(header: PageHeader): void {
    const top = this.y
    this.setType(16, 'bold')
    this.write(header.title, MARGIN, top + 16)
    this.setType(8, 'normal', GREY)
    this.write(header.byline, MARGIN, top + 30)
    const right = MARGIN + CONTENT_WIDTH
    if (header.file != null) {
      this.setType(10, 'bold')
      this.pdf.text(this.fitted(header.file, CONTENT_WIDTH / 2), right, top + 14, { align: 'right' })
    }
    this.setType(8, 'normal', GREY)
    header.details.forEach((detail, index) => this.write(detail, right, top + 26 + 10 * index, 'right'))
    this.rule(top + HEADER_HEIGHT - 8)
    this.y = top + HEADER_HEIGHT
  }

  private fittingSize(sections: readonly PageSection[]): number {
    const room = this.bottom - this.y
    const fits = (size: number) =>
      sections.reduce((total, section, index) => total + (index > 0 ? SECTION_GAP : 0) + this.height(section, size), 0) <= room
    return TYPE_SIZES.find(fits) ?? TYPE_SIZES[TYPE_SIZES.length - 1]
  }

  private height(section: PageSection, size: number): number {
    const heading = 'heading' in section && section.heading != null ? headingHeight(size) : 0
    switch (section.kind) {
      case 'fields': {
        const lines = section.rows.reduce((total, row) => total + this.fieldValueLines(row, size).length, 0)
        return heading + lines * lineHeight(size)
      }
      case 'table': {
        const widths = this.columnWidths(section, size)
        const lines = section.rows.reduce((total, row) => total + this.cellLines(section, row, widths, size).length, 0)
        return heading + (lines + 1) * lineHeight(size) + 2
      }
      case 'note':
        return this.noteLines(section, size).length * lineHeight(size)
      case 'chart':
        return CHART_HEIGHT
    }
  }

  private drawSection(section: PageSection): void {
    switch (section.kind) {
      case 'fields':
        return this.drawFields(section)
      case 'table':
        return this.drawTable(section)
      case 'note':
        return this.drawNote(section)
      case 'chart':
        return this.drawChart(section)
    }
  }

  private drawHeading(heading: string | null, following: number): void {
    if (heading == null) return
    const height = headingHeight(this.size)
    this.ensureRoom(height + following)
    this.setType(this.size + 1.5, 'bold')
    this.write(heading, MARGIN, this.y + this.size + 1.5)
    this.y += height
  }

  private drawFields(section: FieldsSection): void {
    const line = lineHeight(this.size)
    this.drawHeading(section.heading, line)
    for (const row of section.rows) {
      const { width, labelWidth } = fieldsGeometry(row)
      const wrapped = this.fieldValueLines(row, this.size)
      this.ensureRoom(wrapped.length * line)
      row.forEach(([label, value], index) => {
        const x = MARGIN + index * width
        this.setType(this.size, 'bold', GREY)
        this.pdf.text(this.fitted(label, labelWidth - 4), x, this.y + this.size)
        this.setType(this.size, 'normal')
        const lines = row.length === 1 ? wrapped : [this.fitted(value, width - labelWidth - 4)]
        lines.forEach((text, at) => this.pdf.text(text, x + labelWidth, this.y + this.size + at * line))
      })
      this.y += wrapped.length * line
    }
  }

  // A row's one value over as many lines as it takes; a row of several pairs keeps to one line.
  private fieldValueLines(row: FieldsSection['rows'][number], size: number): string[] {
    if (row.length !== 1) return ['']
    const { width, labelWidth } = fieldsGeometry(row)
    return this.wrappedLines(row[0][1], width - labelWidth - 4, size, 'normal')
  }

  // The text in lines no wider than `width`, broken at spaces, and inside a word (a file name)
  // only where the word alone is wider: nothing is cut.
  private wrappedLines(text: string, width: number, size: number, style: 'normal' | 'bold'): string[] {
    this.pdf.setFont('helvetica', style)
    this.pdf.setFontSize(size)
    const lines = this.pdf.splitTextToSize(standardFontText(text), width) as string[]
    return lines.length === 0 ? [''] : lines
  }

  private drawNote(section: NoteSection): void {
    const line = lineHeight(this.size)
    this.setType(this.size, 'normal')
    for (const text of this.noteLines(section, this.size)) {
      this.ensureRoom(line)
      this.pdf.text(text, MARGIN, this.y + this.size)
      this.y += line
    }
  }

  private noteLines(section: NoteSection, size: number): string[] {
    return this.wrappedLines(section.text, CONTENT_WIDTH, size, 'normal')
  }

  private drawTable(section: TableSection): void {
    const line = lineHeight(this.size)
    this.drawHeading(section.heading, 2 * line)
    const widths = this.columnWidths(section, this.size)
    const lefts = widths.map((_, index) => MARGIN + widths.slice(0, index).reduce((total, width) => total + width, 0))
    const drawHead = () => {
      this.setType(this.size, 'bold', GREY)
      section.columns.forEach((column, index) => this.drawCellText(column.title, lefts[index], widths[index], column.numeric))
      this.y += line
      this.rule(this.y - line * 0.25)
    }
    this.ensureRoom(2 * line)
    drawHead()
    for (const row of section.rows) {
      const lines = this.cellLines(section, row, widths, this.size)
      if (this.y + lines.length * line > this.bottom) {
        this.continuePage()
        drawHead()
      }
      row.forEach((cell, index) => {
        const column = section.columns[index]
        if (column?.wraps === true) {
          this.setType(this.size, 'normal')
          lines.forEach((texts, at) => this.drawCellText(texts[index] ?? '', lefts[index], widths[index], column.numeric, at * line))
        } else {
          this.drawCell(cell, lefts[index], widths[index], column?.numeric ?? false)
        }
      })
      this.y += lines.length * line
    }
    this.y += 2
  }

  // A row's lines: each holds, for every column that wraps, its part of the cell's text; the
  // other columns write on the first line only.
  private cellLines(section: TableSection, row: readonly TableCell[], widths: readonly number[], size: number): string[][] {
    const wrapped = row.map((cell, index) =>
      section.columns[index]?.wraps === true && typeof cell === 'string'
        ? this.wrappedLines(cell, widths[index] - 2 * CELL_PADDING, size, 'normal')
        : [],
    )
    const count = Math.max(1, ...wrapped.map((lines) => lines.length))
    return Array.from({ length: count }, (_, at) => wrapped.map((lines) => lines[at] ?? ''))
  }

  // Each column as wide as its title, and what width is left shared by the columns' weights.
  private columnWidths(section: TableSection, size: number): number[] {
    this.setType(size, 'bold')
    const titles = section.columns.map((column) => this.pdf.getTextWidth(standardFontText(column.title)) + 2 * CELL_PADDING)
    const left = CONTENT_WIDTH - titles.reduce((total, width) => total + width, 0)
    if (left <= 0) return titles.map((width) => (width * CONTENT_WIDTH) / (CONTENT_WIDTH - left))
    const totalWeight = section.columns.reduce((total, column) => total + column.weight, 0)
    return section.columns.map((column, index) => titles[index] + (left * column.weight) / totalWeight)
  }

  private drawCell(cell: TableCell, left: number, width: number, numeric: boolean): void {
    if (typeof cell === 'string') {
      this.setType(this.size, 'normal')
      this.drawCellText(cell, left, width, numeric)
      return
    }
    this.drawVerdict(cell.verdict, left)
  }

  private drawCellText(text: string, left: number, width: number, numeric: boolean, below = 0): void {
    const fitted = this.fitted(text, width - 2 * CELL_PADDING)
    const baseline = this.y + this.size + below
    if (numeric) this.pdf.text(fitted, left + width - CELL_PADDING, baseline, { align: 'right' })
    else this.pdf.text(fitted, left + CELL_PADDING, baseline)
  }

  // The verdict as its word after a mark, a tick or a cross, so that it never rests on colour.
  private drawVerdict(verdict: VerdictWord | null, left: number): void {
    const mark = this.size * 0.7
    const x = left + CELL_PADDING
    const top = this.y + this.size - mark
    const baseline = this.y + this.size
    const pass = verdict === 'pass'
    if (verdict != null) {
      this.pdf.setDrawColor(pass ? PASS_COLOUR : FAIL_COLOUR)
      this.pdf.setLineWidth(1)
      if (pass) {
        this.pdf.line(x, top + mark * 0.55, x + mark * 0.35, baseline)
        this.pdf.line(x + mark * 0.35, baseline, x + mark, top)
      } else {
        this.pdf.line(x, top, x + mark, baseline)
        this.pdf.line(x, baseline, x + mark, top)
      }
    }
    const fail = verdict === 'fail'
    this.setType(this.size, fail ? 'bold' : 'normal', fail ? FAIL_COLOUR : BLACK)
    this.pdf.text(verdictText(verdict), x + mark + 3, baseline)
  }

  private drawChart(chart: ChartSection): void {
    this.ensureRoom(CHART_HEIGHT)
    const plot = { left: MARGIN + 40, top: this.y + 6, right: MARGIN + CONTENT_WIDTH - 6, bottom: this.y + CHART_HEIGHT - 34 }
    const toX = (value: number) => plot.left + ((value - chart.x.min) / (chart.x.max - chart.x.min)) * (plot.right - plot.left)
    const toY = (value: number) => plot.bottom - ((value - chart.y.min) / (chart.y.max - chart.y.min)) * (plot.bottom - plot.top)
    const inRange = (axis: ChartAxis, value: number) => value >= axis.min && value <= axis.max

    this.setType(7, 'normal', GREY)
    this.pdf.setLineWidth(0.4)
    for (const tick of chart.x.ticks) {
      const x = toX(tick.value)
      this.pdf.setDrawColor(GRID)
      this.pdf.line(x, plot.top, x, plot.bottom)
      this.pdf.setDrawColor(RULE)
      this.pdf.line(x, plot.bottom, x, plot.bottom + 3)
      this.write(tick.label, x, plot.bottom + 11, 'center')
    }
    for (const tick of chart.y.ticks) {
      const y = toY(tick.value)
      this.pdf.setDrawColor(GRID)
      this.pdf.line(plot.left, y, plot.right, y)
      this.pdf.setDrawColor(RULE)
      this.pdf.line(plot.left - 3, y, plot.left, y)
      this.write(tick.label, plot.left - 5, y + 2.5, 'right')
    }
    this.pdf.setDrawColor(RULE)
    this.pdf.rect(plot.left, plot.top, plot.right - plot.left, plot.bottom - plot.top, 'S')
    this.setType(8, 'normal', GREY)
    this.write(chart.x.name, (plot.left + plot.right) / 2, plot.bottom + 23, 'center')
    this.pdf.text(standardFontText(chart.y.name), MARGIN + 8, (plot.top + plot.bottom) / 2, { angle: 90 })

    this.pdf.setLineWidth(0.5)
    this.pdf.setDrawColor(EVENT_COLOUR)
    this.pdf.setLineDashPattern([2, 2], 0)
    for (const event of chart.events.filter((x) => inRange(chart.x, x))) {
      this.pdf.line(toX(event), plot.top, toX(event), plot.bottom)
    }
    this.pdf.setLineDashPattern([], 0)

    for (const line of [...chart.lines].sort((a, b) => Number(a.main) - Number(b.main))) {
      this.drawPolyline(line.points, toX, toY, line.main)
    }

    this.drawMarks(chart, chart.markers, MARKER_COLOUR, [3, 2], toX, plot.top, plot.bottom)
    this.drawMarks(chart, chart.cursors, CURSOR_COLOUR, [], toX, plot.top, plot.bottom)
    if (chart.lines.length > 1) this.drawLegend(chart, plot.left, plot.top)
    this.y += CHART_HEIGHT
  }

  private drawPolyline(points: Float64Array, toX: (x: number) => number, toY: (y: number) => number, main: boolean): void {
    if (points.length < 4) return
    this.pdf.setDrawColor(main ? MAIN_TRACE : OTHER_TRACE)
    this.pdf.setLineWidth(main ? 0.8 : 0.6)
    this.pdf.moveTo(toX(points[0]), toY(points[1]))
    for (let index = 2; index < points.length; index += 2) this.pdf.lineTo(toX(points[index]), toY(points[index + 1]))
    this.pdf.stroke()
  }

  private drawMarks(
    chart: ChartSection,
    marks: ChartSection['markers'],
    colour: string,
    dash: number[],
    toX: (x: number) => number,
    top: number,
    bottom: number,
  ): void {
    this.pdf.setDrawColor(colour)
    this.pdf.setLineWidth(0.8)
    this.pdf.setLineDashPattern(dash, 0)
    this.setType(7, 'bold', colour)
    for (const mark of marks.filter((item) => item.x >= chart.x.min && item.x <= chart.x.max)) {
      const x = toX(mark.x)
      this.pdf.line(x, top, x, bottom)
      if (mark.label !== '') this.pdf.text(this.fitted(mark.label, 80), x + 2, top + 8)
    }
    this.pdf.setLineDashPattern([], 0)
  }

  private drawLegend(chart: ChartSection, left: number, top: number): void {
    this.setType(7, 'normal')
    chart.lines.forEach((line, index) => {
      const y = top + 10 + 9 * index
      this.pdf.setDrawColor(line.main ? MAIN_TRACE : OTHER_TRACE)
      this.pdf.setLineWidth(1.2)
      this.pdf.line(left + 6, y - 2.5, left + 18, y - 2.5)
      this.pdf.text(this.fitted(line.label, 200), left + 22, y)
    })
  }
}

/**
 * Coordinates are written to a hundredth of a point, far finer than print can show; jsPDF would
 * otherwise write sixteen decimals, and a chart's two polylines then made up most of the file.
 */
export const COORDINATE_DECIMALS = 2

/** A new, empty batch document. */
export async function createBatchDocument(): Promise<BatchDocument> {
  const { jsPDF } = await import('jspdf')
  return new BatchDocument(
    new jsPDF({ orientation: 'portrait', unit: 'pt', format: 'letter', compress: true, floatPrecision: COORDINATE_DECIMALS }),
  )
}
