// The current file's report as page content, holding what the report page of the window holds:
// the file's fields, its verdict as its traces table row gives it, its chart, annotations and
// cursors, and while "Both directions" shows the current file's pair, the pair's page with the
// trace shot from the other end and the analysis of the two.
import { appVersion } from '../buildInfo'
import { useAnnotationsStore } from '../store/annotations'
import { useBidirectionalStore } from '../store/bidirectional'
import { useExportStatusStore } from '../store/exportStatus'
import { useFilesStore } from '../store/files'
import { useTraceTableStore } from '../store/traceTable'
import { useViewSettingsStore } from '../store/viewSettings'
import { outputTimeText } from './reportFields'
import type { TraceData, TracePageInput } from './tracePageContent'

/** The current file's report page; null while there is no current file or its record has not arrived. */
export function currentReportInput(): TracePageInput | null {
  const files = useFilesStore()
  const current = files.currentFile
  if (current == null || !files.files.has(current)) return null
  const annotations = useAnnotationsStore()
  const viewSettings = useViewSettingsStore()
  const traceOf = (path: string): TraceData => ({ path, record: files.files.get(path) ?? null, samples: files.summaryData.get(path) ?? null })
  const bidirectional = useBidirectionalStore()
  const shown = bidirectional.isShown ? bidirectional.analysis : null
  const pair = shown != null && (shown.pathA === current || shown.pathB === current) ? shown : null
  // A pair's page is its A trace's, with B beside it.
  const path = pair?.pathA ?? current
  const row = useTraceTableStore().rows.get(path) ?? null
  return {
    settings: viewSettings.values,
    byline: `by Quillon · v${appVersion} · printed ${outputTimeText(useExportStatusStore().outputTime)}`,
    trace: traceOf(path),
    error: row?.error ?? null,
    markers: annotations.markers.get(path) ?? [],
    cursors: annotations.cursors.get(path) ?? [],
    judging: viewSettings.judging,
    judged: row,
    traceLink: row,
    pair: pair == null ? null : { b: traceOf(pair.pathB), analysis: pair.result },
  }
}
