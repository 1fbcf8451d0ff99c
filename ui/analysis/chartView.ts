// What the trace chart shows, read from the store: the traces in view with their names and
// plotted levels, and the current file's link events, markers and cursors.
import { useFilesStore } from '../store/files'
import { useViewRules } from '../store/viewRules'
import type { ChartView } from './chart'

export function currentChartView(): ChartView {
  const files = useFilesStore()
  const rules = useViewRules()
  const paths = rules.viewedFiles()
  return {
    settings: files.viewSettings,
    viewedCount: paths.length,
    traces: paths
      .filter((path) => !files.hiddenTraces.has(path) && files.summaryData.get(path)?.graph != null)
      .map((path) => ({ label: rules.traceLabel(path), graph: rules.displayGraph(path), isCurrent: path === files.currentFile })),
    comparing: files.isComparing,
    events: rules.linkEvents(files.currentData),
    markers: files.currentMarkers,
    cursors: files.currentCursors,
  }
}
