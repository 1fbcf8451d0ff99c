import { defineStore } from 'pinia'
import { ref } from 'vue'
import { useAnnotationsStore } from '../store/annotations'
import { useFilesStore } from '../store/files'
import { placeableDistance } from './chartClick'
import { markerFromPending, newPendingMarker, type PendingMarker } from './markers'
import { mountedChart } from './mountedChart'

export type InteractionMode = 'none' | 'cursor' | 'marker'
export type PlacingMode = Exclude<InteractionMode, 'none'>

// Pressing the button of the mode already on switches it off; any other press switches to it.
export function nextInteractionMode(current: InteractionMode, pressed: PlacingMode): InteractionMode {
  return current === pressed ? 'none' : pressed
}

/**
 * The analysis view's state shared by its components: the interaction mode and the pending
 * marker, with the view actions that change them, place cursors and markers on the current file
 * and act on the mounted chart.
 */
export const useAnalysisViewStore = defineStore('analysisView', () => {
  const files = useFilesStore()
  const annotations = useAnnotationsStore()
  const interactionMode = ref<InteractionMode>('none')
  const pendingMarker = ref<PendingMarker | null>(null)

  function toggleInteractionMode(mode: PlacingMode): void {
    interactionMode.value = nextInteractionMode(interactionMode.value, mode)
    if (interactionMode.value !== 'marker') pendingMarker.value = null
  }

  function handleChartDistance(metres: number): void {
    const path = files.currentFile
    if (path == null) return
    if (interactionMode.value === 'cursor') {
      annotations.addCursor(path, metres)
    } else if (interactionMode.value === 'marker') {
      pendingMarker.value = newPendingMarker(metres)
    }
  }

  // Runs in the capture phase, before the chart sees the click; the chart still gets it after.
  function onChartClick(event: MouseEvent): void {
    if (interactionMode.value === 'none') return
    const chart = mountedChart.value?.chart
    const root: unknown = chart?.getDom()
    if (chart == null || !(root instanceof Element)) return
    const metres = placeableDistance(chart, root, event)
    if (metres != null) handleChartDistance(metres)
  }

  function fitTraces(): void {
    try {
      mountedChart.value?.dispatchAction({ type: 'restore' })
    } catch {
      // A chart that is being replaced may refuse the action; the next rebuild shows full zoom anyway.
    }
  }

  // One saved marker per visit to marker mode.
  function saveMarker(nowMs: number = Date.now()): void {
    const path = files.currentFile
    const pending = pendingMarker.value
    if (pending == null || path == null) return
    annotations.addMarker(path, markerFromPending(pending, nowMs))
    pendingMarker.value = null
    interactionMode.value = 'none'
  }

  function cancelMarker(): void {
    pendingMarker.value = null
    interactionMode.value = 'none'
  }

  // A pending marker belongs to the file it was opened on; cursor mode carries over.
  function currentFileChanged(): void {
    pendingMarker.value = null
    if (interactionMode.value === 'marker') interactionMode.value = 'none'
  }

  return {
    interactionMode,
    pendingMarker,
    toggleInteractionMode,
    handleChartDistance,
    onChartClick,
    fitTraces,
    saveMarker,
    cancelMarker,
    currentFileChanged,
  }
})
