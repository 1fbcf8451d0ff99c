// What the trace chart shows, read from the store: the traces in view with their names and
// plotted levels, and the current file's link events, markers and cursors. While both directions
// of a fibre are shown, it shows trace A as it is with A's events and annotations, and trace B
// mirrored onto A's distance axis, both over the fibre alone and named by their direction.
import { bothDirectionsTraces, directionLabel, fibreEndMetres } from '../rules/bidirectional'
import { useBidirectionalStore } from '../store/bidirectional'
import { useAnnotationsStore } from '../store/annotations'
import { useFilesStore } from '../store/files'
import { useViewRules } from '../store/viewRules'
import { useViewSettingsStore } from '../store/viewSettings'
import type { ChartTrace, ChartView } from './chart'
import { judgedRow } from './judgedRow'

function chartTrace(path: string, isCurrent: boolean, label = useViewRules().traceLabel(path)): ChartTrace {
  const { step, levels } = useViewRules().displayTrace(path)
  return { label, isCurrent, firstDistance: 0, step, levels }
}

function bothDirectionsView(pathA: string, pathB: string): ChartView {
  const files = useFilesStore()
  const annotations = useAnnotationsStore()
  const rules = useViewRules()
  const recordA = files.files.get(pathA)
  const recordB = files.files.get(pathB)
  const a = files.summaryData.has(pathA) ? chartTrace(pathA, true, directionLabel('A → B', pathA, recordA)) : null
  const b = files.summaryData.has(pathB) ? chartTrace(pathB, false, directionLabel('B → A', pathB, recordB)) : null
  const traces = bothDirectionsTraces(a, b, fibreEndMetres(recordA), fibreEndMetres(recordB))
  return {
    settings: useViewSettingsStore().values,
    viewedCount: 2,
    traces,
    comparing: false,
    // A's event lines, marked by the judge's verdict on trace A once it has arrived.
    events: rules.linkEvents(recordA, judgedRow(pathA)),
    markers: annotations.markers.get(pathA) ?? [],
    cursors: annotations.cursors.get(pathA) ?? [],
  }
}

/** The files whose traces the view shows: the pair shown in both directions, or the files in view, hidden ones included. */
export function viewedTracePaths(): string[] {
  const bidirectional = useBidirectionalStore()
  const pair = bidirectional.isShown ? bidirectional.pair : null
  return pair != null ? [pair.pathA, pair.pathB] : useViewRules().viewedFiles()
}

export function currentChartView(): ChartView {
  const files = useFilesStore()
  const bidirectional = useBidirectionalStore()
  const pair = bidirectional.isShown ? bidirectional.pair : null
  if (pair != null) return bothDirectionsView(pair.pathA, pair.pathB)

  const annotations = useAnnotationsStore()
  const rules = useViewRules()
  const paths = rules.viewedFiles()
  return {
    settings: useViewSettingsStore().values,
    viewedCount: paths.length,
    traces: paths
      .filter((path) => !files.hiddenTraces.has(path) && files.summaryData.has(path))
      .map((path) => chartTrace(path, path === files.currentFile)),
    comparing: files.isComparing,
    events: rules.linkEvents(files.currentData, judgedRow(files.currentFile)),
    markers: annotations.currentMarkers,
    cursors: annotations.currentCursors,
  }
}
