// The lines of the traces table as the native side answers them (`get_trace_table`): one row per
// open trace, and the pairs of traces that are one fibre shot from both ends, which the native
// side finds and analyses. The table view, its store and the batch exports all read these shapes.
import type { BidirectionalResult } from './bidirectional'
import type { JudgedLink } from './verdict'

/** What `get_trace_table` answers for one path; an absent figure is null. */
export interface TraceTableRow extends JudgedLink {
  path: string
  /** The path's base name. */
  file_name: string
  /** Why the trace gave no figures (then every figure is null and `pass` is null). */
  error: string | null
  fibre_id: string | null
  cable_id: string | null
  /** Where the trace was shot from and towards; pairs have them swapped. */
  location_a: string | null
  location_b: string | null
  /** Nominal wavelength in nm. */
  wavelength_nm: number | null
  /** The first pulse width used, in ns. */
  pulse_width_ns: number | null
  /** Distance of the fibre end event. */
  fibre_length_m: number | null
  end_to_end_loss_db: number | null
  /** End-to-end loss over the fibre length. */
  attenuation_db_per_km: number | null
  optical_return_loss_db: number | null
  /** Key events the display thresholds show. */
  shown_events: number
  worst_non_reflective_loss_db: number | null
  worst_reflective_loss_db: number | null
  worst_reflectance_db: number | null
  /** The limit set's name the verdict was judged by; null for limits not saved under a name. */
  limits_name: string | null
  /** The verdict as a flag, as `verdict` says it; null when there is nothing to judge. */
  pass: boolean | null
}

/** Two traces of one fibre: A is the one listed first. `byHand` when the user paired them. */
export interface TracePair {
  a: string
  b: string
  byHand: boolean
}

/** A line as `get_trace_table` answers it: a single trace (a failed one too), or a pair. */
export type TraceTableLine =
  | ({ kind: 'trace' } & TraceTableRow)
  | {
      kind: 'pair'
      /** A then B; the pair stands where A is listed, and B has no line of its own. */
      paths: [string, string]
      by_hand: boolean
      a: TraceTableRow
      b: TraceTableRow
      /** Null while it could not be made; `analysis_error` says why. */
      analysis: BidirectionalResult | null
      analysis_error: string | null
    }

/** What the table keeps of the lines: every row by path, the pairs, and each pair's analysis or error. */
export interface TableLines {
  rows: Map<string, TraceTableRow>
  pairs: TracePair[]
  /** By `pairKey`. */
  analyses: Map<string, BidirectionalResult>
  analysisErrors: Map<string, string>
}

/**
 * Takes the lines apart, leaving out every path `isCurrent` refuses (and a pair with one): the
 * row is kept once however the lines are later regrouped, and each pair by its key.
 */
export function readTableLines(lines: readonly TraceTableLine[], isCurrent: (path: string) => boolean): TableLines {
  const read: TableLines = { rows: new Map(), pairs: [], analyses: new Map(), analysisErrors: new Map() }
  const keep = (row: TraceTableRow) => {
    if (isCurrent(row.path)) read.rows.set(row.path, row)
  }
  for (const line of lines) {
    if (line.kind === 'trace') {
      const { kind, ...row } = line
      keep(row)
      continue
    }
    keep(line.a)
    keep(line.b)
    if (!isCurrent(line.a.path) || !isCurrent(line.b.path)) continue
    const key = pairKey(line.a.path, line.b.path)
    read.pairs.push({ a: line.a.path, b: line.b.path, byHand: line.by_hand })
    if (line.analysis !== null) read.analyses.set(key, line.analysis)
    if (line.analysis_error !== null) read.analysisErrors.set(key, line.analysis_error)
  }
  return read
}

/** Whether two traces could be paired by hand: both decoded, with one nominal wavelength. */
export function canBePaired(a: TraceTableRow, b: TraceTableRow): boolean {
  return a.path !== b.path && a.error == null && b.error == null && a.wavelength_nm != null && a.wavelength_nm === b.wavelength_nm
}

/** One line of the table and one page of the batch report: a single trace, or a pair. */
export type TableEntry =
  | { kind: 'trace'; row: TraceTableRow }
  | { kind: 'pair'; a: TraceTableRow; b: TraceTableRow; analysis: BidirectionalResult | null }

/** The paths an entry stands for: one, or A then B. */
export function entryPaths(entry: TableEntry): string[] {
  return entryRows(entry).map((row) => row.path)
}

/** The entry's rows: a trace's one, a pair's A then B. */
export function entryRows(entry: TableEntry): TraceTableRow[] {
  return entry.kind === 'trace' ? [entry.row] : [entry.a, entry.b]
}

/** The key of the pair of these two traces, A first: its entry's, and its analysis's in the store. */
export function pairKey(pathA: string, pathB: string): string {
  return `${pathA}\n${pathB}`
}

/** A name for the entry that no other entry of the table has. */
export function entryKey(entry: TableEntry): string {
  return entry.kind === 'trace' ? entry.row.path : pairKey(entry.a.path, entry.b.path)
}
