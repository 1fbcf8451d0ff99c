// One row per open trace, as the native side figures it (`get_trace_table`), and the pairs of
// traces that are one fibre shot from both ends. The table view, its pairing rule and the batch
// exports all read these shapes.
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
