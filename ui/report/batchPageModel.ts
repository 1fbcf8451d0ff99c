// One page of the batch report as plain data: what the drawing writes, in the order it writes
// it. The page content rules fill it from records and settings; the document draws it without
// knowing where any of it came from, so it can travel to a worker as it is.
import type { VerdictWord } from '../rules/verdict'

/** The judge's verdict on a trace, a pair or an event: null when there was nothing to judge. */
export interface VerdictCell {
  verdict: VerdictWord | null
}

/** A table cell: a text, or a verdict drawn as its word and a mark. */
export type TableCell = string | VerdictCell

export interface TableColumn {
  title: string
  /** Right-aligned figures. */
  numeric: boolean
  /** The column's share of the width left once every column is as wide as its title. */
  weight: number
  /** A text too long for the column goes on over further lines of its row instead of being cut. */
  wraps?: boolean
}

export interface FieldsSection {
  kind: 'fields'
  heading: string | null
  /**
   * Each row holds label and value pairs side by side; a row of one pair takes the whole width,
   * and its value goes on over further lines when it is longer than that.
   */
  rows: [label: string, value: string][][]
}

export interface TableSection {
  kind: 'table'
  heading: string | null
  columns: TableColumn[]
  rows: TableCell[][]
}

export interface NoteSection {
  kind: 'note'
  text: string
}

export interface AxisTick {
  value: number
  label: string
}

export interface ChartAxis {
  name: string
  min: number
  max: number
  ticks: AxisTick[]
}

export interface ChartLine {
  label: string
  /** x and y interleaved, in the axes' units. */
  points: Float64Array
  /** The page's own trace is drawn stronger than a trace drawn beside it. */
  main: boolean
}

export interface ChartMark {
  x: number
  label: string
}

export interface ChartSection {
  kind: 'chart'
  x: ChartAxis
  y: ChartAxis
  lines: ChartLine[]
  /** Key events, at the instrument's own event marks. */
  events: number[]
  markers: ChartMark[]
  cursors: ChartMark[]
}

export type PageSection = FieldsSection | TableSection | NoteSection | ChartSection

export interface PageHeader {
  title: string
  /** The line under the title: maker, version, output time. */
  byline: string
  /** The trace's file name; repeated on every further page the trace takes. */
  file: string | null
  /** Lines under the file name, such as the acquisition time. */
  details: string[]
}

export interface PageContent {
  header: PageHeader
  sections: PageSection[]
}
