import { DateTime } from 'luxon'
import { defineStore } from 'pinia'
import { ref } from 'vue'

export interface FailedExport {
  path: string
  // The native writer's own text, e.g. "Failed to create file: No such file or directory (os error 2)".
  error: string
}

/**
 * What the report and its exports share for the life of the page: the notice of the last
 * export (the path it saved, or why its write failed), the report's output time, and whether an
 * export is under way.
 */
export const useExportStatusStore = defineStore('exportStatus', () => {
  // Set by every successful export; cleared by "Dismiss" and when the next export starts. Kept
  // across changes of the current file.
  const lastSavedPath = ref<string | null>(null)
  // Set when an export's write fails, in the notice's place; cleared like the saved path.
  const failedExport = ref<FailedExport | null>(null)
  // Taken afresh for every print and every image export.
  const outputTime = ref(DateTime.now())
  // One export at a time: the rendering moves the report off screen and puts it back.
  const exportRunning = ref(false)

  function refreshOutputTime(): void {
    outputTime.value = DateTime.now()
  }

  function dismissExportNotice(): void {
    lastSavedPath.value = null
    failedExport.value = null
  }

  return { lastSavedPath, failedExport, outputTime, exportRunning, refreshOutputTime, dismissExportNotice }
})
