// State the report and the exports share for the life of the page: the last saved path shown
// by the notice, the report's output time, and whether an export is under way.
import { DateTime } from 'luxon'
import { ref } from 'vue'

// Set by every successful export, cleared by "Dismiss"; kept across changes of the current file.
export const lastSavedPath = ref<string | null>(null)

// Taken afresh for every print and every image export.
export const outputTime = ref(DateTime.now())

// One export at a time: the rendering moves the report off screen and puts it back.
export const exportRunning = ref(false)

export function refreshOutputTime(): void {
  outputTime.value = DateTime.now()
}

export function dismissSavedPath(): void {
  lastSavedPath.value = null
}
