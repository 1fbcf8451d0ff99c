// State the report and the exports share for the life of the page: the notice of the last
// export (the path it saved, or why its write failed), the report's output time, and whether an
// export is under way.
import { DateTime } from 'luxon'
import { ref } from 'vue'

// Set by every successful export; cleared by "Dismiss" and when the next export starts. Kept
// across changes of the current file.
export const lastSavedPath = ref<string | null>(null)

export interface FailedExport {
  path: string
  // The native writer's own text, e.g. "Failed to create file: No such file or directory (os error 2)".
  error: string
}

// Set when an export's write fails, in the notice's place; cleared like the saved path.
export const failedExport = ref<FailedExport | null>(null)

// Taken afresh for every print and every image export.
export const outputTime = ref(DateTime.now())

// One export at a time: the rendering moves the report off screen and puts it back.
export const exportRunning = ref(false)

export function refreshOutputTime(): void {
  outputTime.value = DateTime.now()
}

export function dismissExportNotice(): void {
  lastSavedPath.value = null
  failedExport.value = null
}
