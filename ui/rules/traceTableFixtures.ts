// Test rows of the traces table: a decoded trace that passes, with the given fields changed; and
// the lines `get_trace_table` answers with them.
import type { BidirectionalResult } from './bidirectional'
import type { TraceTableLine, TraceTableRow } from './traceTable'
import { baseName } from './text'
import { judgedLink } from './verdictFixtures'

// The verdict a fixture's flag stands for, as the native side writes both.
function verdictOf(pass: boolean | null): TraceTableRow['verdict'] {
  return pass == null ? null : pass ? 'pass' : 'fail'
}

/** A row; a `pass` given alone sets the verdict with it, so the two never disagree. */
export function tableRow(path: string, fields: Partial<TraceTableRow> = {}): TraceTableRow {
  const verdict = fields.verdict === undefined && fields.pass !== undefined ? { verdict: verdictOf(fields.pass) } : {}
  return {
    ...judgedLink(),
    limits_name: null,
    path,
    file_name: baseName(path),
    error: null,
    fibre_id: null,
    cable_id: null,
    location_a: null,
    location_b: null,
    wavelength_nm: 1550,
    pulse_width_ns: 100,
    fibre_length_m: 10000,
    end_to_end_loss_db: 2.5,
    attenuation_db_per_km: 0.25,
    optical_return_loss_db: 40,
    shown_events: 2,
    worst_non_reflective_loss_db: 0.1,
    worst_reflective_loss_db: 0.3,
    worst_reflectance_db: -50,
    pass: true,
    ...fields,
    ...verdict,
  }
}

/** The row of a file that gave no figures. */
export function failedRow(path: string, error: string): TraceTableRow {
  return {
    ...tableRow(path),
    error,
    wavelength_nm: null,
    pulse_width_ns: null,
    fibre_length_m: null,
    end_to_end_loss_db: null,
    attenuation_db_per_km: null,
    optical_return_loss_db: null,
    shown_events: 0,
    worst_non_reflective_loss_db: null,
    worst_reflective_loss_db: null,
    worst_reflectance_db: null,
    ...judgedLink({
      link_start_m: null,
      link_end_m: null,
      link_length_m: null,
      link_loss_db: null,
      link_attenuation_db_per_km: null,
      link_start_event: null,
      link_end_event: null,
      fibre_end_event: null,
      verdict: null,
    }),
    pass: null,
  }
}

/** The line of a single trace. */
export function traceLine(row: TraceTableRow): TraceTableLine {
  return { kind: 'trace', ...row }
}

/** The line of a pair, A first, with its analysis, or why there is none. */
export function pairLine(
  a: TraceTableRow,
  b: TraceTableRow,
  analysis: BidirectionalResult | { error: string },
  byHand = false,
): TraceTableLine {
  const analysed = 'error' in analysis ? { analysis: null, analysis_error: analysis.error } : { analysis, analysis_error: null }
  return { kind: 'pair', paths: [a.path, b.path], by_hand: byHand, a, b, ...analysed }
}
