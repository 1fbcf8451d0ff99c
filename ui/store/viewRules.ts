// The view rules bound to the store's current settings and files, under the names the views
// use. Each reads the store when it runs, so a template or computed value that calls one
// follows a change of settings at once.
import { cursorRows, type CursorRow } from '../rules/cursors'
import { linkEvents, type LinkEvent } from '../rules/linkEvents'
import { formatAttenuation, formatDistance, formatDistanceValue, type MaybeNumber } from '../rules/text'
import * as traces from '../rules/traces'
import type { SORFile, TraceSamples } from '../rules/types'
import type { JudgedLink } from '../rules/verdict'
import { useAnnotationsStore } from './annotations'
import { useFilesStore } from './files'
import { useViewSettingsStore } from './viewSettings'

export function useViewRules() {
  const files = useFilesStore()
  const annotations = useAnnotationsStore()
  const viewSettings = useViewSettingsStore()

  function displayTrace(path: string): TraceSamples {
    return traces.displayTrace(viewSettings.values, path, files.summaryData.get(path))
  }

  function viewedFiles(): string[] {
    return traces.viewedFiles(files)
  }

  return {
    formatDistanceValue: (metres: MaybeNumber, decimals?: number): string =>
      formatDistanceValue(viewSettings.values, metres, decimals),
    formatDistance: (metres: MaybeNumber, decimals?: number): string =>
      formatDistance(viewSettings.values, metres, decimals),
    formatAttenuation: (dbPerKm: MaybeNumber, decimals?: number): string =>
      formatAttenuation(viewSettings.values, dbPerKm, decimals),
    linkEvents: (record: SORFile | null | undefined, link: JudgedLink | null = null): LinkEvent[] =>
      linkEvents(viewSettings.values, record, link),
    traceLabel: (path: string): string => traces.traceLabel(path, files.files.get(path)),
    displayTrace,
    viewedFiles,
    /** The current file's cursors over every trace in view, hidden or still loading. */
    cursorRows: (): CursorRow[] =>
      cursorRows(annotations.currentCursors, new Map(viewedFiles().map((path) => [path, displayTrace(path)]))),
    /**
     * Whether the view shows the current file's summary cards and Link Events: not while
     * comparing, and only for a record holding every block they read.
     */
    showTraceDetails: (): boolean => {
      const record = files.currentData
      return (
        !files.isComparing &&
        record != null &&
        record.key_events != null &&
        record.fixed_parameters != null &&
        record.general_parameters != null &&
        record.supplier_parameters != null
      )
    },
  }
}
