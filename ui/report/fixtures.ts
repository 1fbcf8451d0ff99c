// A store holding decoded records for the report's tests.
import { createPinia, setActivePinia } from 'pinia'
import { markRaw } from 'vue'
import { useAnnotationsStore } from '../store/annotations'
import { useFilesStore } from '../store/files'
import { entryFigures } from '../rules/traceTableView'
import type { Cursor, Marker, SORFile } from '../rules/types'
import { useViewSettingsStore } from '../store/viewSettings'
import type { BatchSource } from './batchExport'
import { storeBatchSource } from './batchExportState'
import { sorRecord, traceSamples, type GraphPoint } from '../rules/recordFixtures'

export interface WorkspaceFile {
  record?: SORFile
  graph?: GraphPoint[]
  cursors?: Cursor[]
  markers?: Marker[]
}

// A fresh store holding the given files as if each had finished loading; the first is current.
export function workspace(entries: Record<string, WorkspaceFile>) {
  setActivePinia(createPinia())
  const files = useFilesStore()
  const annotations = useAnnotationsStore()
  for (const [path, entry] of Object.entries(entries)) {
    files.files.set(path, entry.record ?? sorRecord())
    if (entry.graph) files.summaryData.set(path, markRaw(traceSamples(entry.graph)))
    annotations.cursors.set(path, entry.cursors ?? [])
    annotations.markers.set(path, entry.markers ?? [])
  }
  const first = Object.keys(entries)[0]
  if (first != null) files.setCurrentFile(first)
  return files
}

// What a batch reads from the workspace's stores, each entry's figures worked out as the traces
// table does.
export function workspaceBatchSource(): BatchSource {
  const settings = useViewSettingsStore().values
  return storeBatchSource((entry) => entryFigures(settings, entry))
}
