// The judge's verdict on a trace as the traces table fetched it: the trace view's badge, its
// Link Events table and the chart's event lines all read it from there, and judge nothing.
import type { TraceTableRow } from '../rules/traceTable'
import { useTraceTableStore } from '../store/traceTable'

/** The trace's row with its judged link; null while it has not arrived. */
export function judgedRow(path: string | null | undefined): TraceTableRow | null {
  if (path == null) return null
  return useTraceTableStore().rows.get(path) ?? null
}
