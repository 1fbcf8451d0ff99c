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
      .filter((path) => !files.hiddenTraces.has(path) && files.summaryData.has(path))
      .map((path) => {
        const { step, levels } = rules.displayTrace(path)
        return { label: rules.traceLabel(path), isCurrent: path === files.currentFile, firstDistance: 0, step, levels }
      }),
    comparing: files.isComparing,
    events: rules.linkEvents(files.currentData),
    markers: files.currentMarkers,
    cursors: files.currentCursors,
  }
}
