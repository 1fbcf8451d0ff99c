import { defineStore } from 'pinia'
import { ref, toRaw } from 'vue'
import { errorText, saveDialog } from '../bridge'
import type { TableEntry } from '../rules/traceTable'
import { useAnnotationsStore } from '../store/annotations'
import { useFilesStore } from '../store/files'
import { useTraceTableStore } from '../store/traceTable'
import { useViewSettingsStore } from '../store/viewSettings'
import {
  BATCH_FORMATS,
  batchFilters,
  batchStem,
  defaultBatchName,
  runBatchExport,
  type BatchFormat,
  type BatchOutcome,
  type BatchProgress,
  type BatchSource,
} from './batchExport'

/**
 * What a batch reads, taken from the page's stores; the entries' figures are by default the
 * traces table's own, as its store has worked them out. The settings are taken as they are when
 * the batch starts, and everything is handed out as plain data, which a worker can be sent.
 */
export function storeBatchSource(figuresOf: BatchSource['figuresOf'] = useTraceTableStore().figuresOf): BatchSource {
  const files = useFilesStore()
  const annotations = useAnnotationsStore()
  const viewSettings = useViewSettingsStore()
  return {
    settings: { ...viewSettings.values, launchPowers: new Map(toRaw(viewSettings.values.launchPowers)) },
    judging: viewSettings.judging,
    figuresOf,
    traceOf: (path) => ({
      path,
      record: toRaw(files.files.get(path)) ?? null,
      samples: toRaw(files.summaryData.get(path)) ?? null,
    }),
    annotationsOf: (path) => ({
      markers: toRaw(annotations.markers.get(path)) ?? [],
      cursors: toRaw(annotations.cursors.get(path)) ?? [],
    }),
    fetchMissingTraceData: files.fetchMissingTraceData,
  }
}

/**
 * The batch export under way and the outcome of the last one, for the life of the page: the
 * table, and with it the batch's controls, can be left and come back to while a batch runs, and
 * the batch goes on, can still be cancelled, and shows its outcome there.
 */
export const useBatchExportStore = defineStore('batchExport', () => {
  /** The formats ticked, kept while the table is left. */
  const formats = ref<BatchFormat[]>([...BATCH_FORMATS])
  /** From the click until the outcome, the save dialog included: one batch at a time. */
  const running = ref(false)
  /** Null until the batch has started writing. */
  const progress = ref<BatchProgress | null>(null)
  /** Kept until dismissed or the next batch starts. */
  const outcome = ref<BatchOutcome | null>(null)

  let controller: AbortController | null = null

  /** Asks once where to save, then exports the entries in the formats; ignored while a batch runs. */
  async function exportBatch(entries: readonly TableEntry[], chosen: readonly BatchFormat[]): Promise<void> {
    if (running.value || entries.length === 0 || chosen.length === 0) return
    running.value = true
    outcome.value = null
    try {
      const destination = await saveDialog({ defaultPath: defaultBatchName(entries, chosen), filters: batchFilters(chosen) })
      if (destination == null) return
      controller = new AbortController()
      outcome.value = await runBatchExport(
        { entries: [...entries], formats: [...chosen], stem: batchStem(destination) },
        storeBatchSource(),
        (step) => {
          progress.value = step
        },
        controller.signal,
      )
    } catch (error) {
      console.error('Batch export failed', error)
      outcome.value = { kind: 'failed', path: null, error: errorText(error), saved: [] }
    } finally {
      useFilesStore().releaseBatchTraces()
      running.value = false
      progress.value = null
      controller = null
    }
  }

  function cancelBatch(): void {
    controller?.abort()
  }

  function dismissOutcome(): void {
    outcome.value = null
  }

  return { formats, running, progress, outcome, exportBatch, cancelBatch, dismissOutcome }
})
