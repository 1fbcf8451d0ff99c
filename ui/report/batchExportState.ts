// The batch export under way and the outcome of the last one, for the life of the page: the
// table, and with it the batch's controls, can be left and come back to while a batch runs, and
// the batch goes on, can still be cancelled, and shows its outcome there.
import { ref } from 'vue'
import { errorText, saveDialog } from '../bridge'
import type { TableEntry } from '../rules/traceTable'
import {
  BATCH_FORMATS,
  batchFilters,
  batchStem,
  defaultBatchName,
  runBatchExport,
  type BatchFormat,
  type BatchOutcome,
  type BatchProgress,
} from './batchExport'

/** The formats ticked, kept while the table is left. */
export const batchFormats = ref<BatchFormat[]>([...BATCH_FORMATS])
/** From the click until the outcome, the save dialog included: one batch at a time. */
export const batchRunning = ref(false)
/** Null until the batch has started writing. */
export const batchProgress = ref<BatchProgress | null>(null)
/** Kept until dismissed or the next batch starts. */
export const batchOutcome = ref<BatchOutcome | null>(null)

let controller: AbortController | null = null

/** Asks once where to save, then exports the entries in the formats; ignored while a batch runs. */
export async function exportBatch(entries: readonly TableEntry[], formats: readonly BatchFormat[]): Promise<void> {
  if (batchRunning.value || entries.length === 0 || formats.length === 0) return
  batchRunning.value = true
  batchOutcome.value = null
  try {
    const destination = await saveDialog({ defaultPath: defaultBatchName(entries, formats), filters: batchFilters(formats) })
    if (destination == null) return
    controller = new AbortController()
    batchOutcome.value = await runBatchExport(
      { entries: [...entries], formats: [...formats], stem: batchStem(destination) },
      (step) => {
        batchProgress.value = step
      },
      controller.signal,
    )
  } catch (error) {
    console.error('Batch export failed', error)
    batchOutcome.value = { kind: 'failed', path: null, error: errorText(error), saved: [] }
  } finally {
    batchRunning.value = false
    batchProgress.value = null
    controller = null
  }
}

export function cancelBatch(): void {
  controller?.abort()
}

export function dismissBatchOutcome(): void {
  batchOutcome.value = null
}
