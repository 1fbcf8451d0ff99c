import { defineStore } from 'pinia'
import { computed, ref, watch } from 'vue'
import { errorText, invoke } from '../bridge'
import { bidirectionalArguments, isBidirectionalPair, type BidirectionalResult } from '../rules/bidirectional'
import type { JudgingSettings } from '../rules/verdict'
import { useFilesStore } from './files'
import { useViewSettingsStore } from './viewSettings'

/** Which ticked trace was shot from which end. */
export interface DirectionPair {
  pathA: string
  pathB: string
}

/** A reply of `analyse_bidirectional` with the pair it lines up. */
export interface BidirectionalAnalysis extends DirectionPair {
  result: BidirectionalResult
}

interface AnalysisRequest extends DirectionPair {
  judging: JudgingSettings
  toleranceM: number | null
}

/**
 * The "Both directions" view: the event tolerance, which ticked trace is A, whether
 * the view is shown, and the native analysis of the pair.
 *
 * The view is offered while exactly two traces of one nominal wavelength are ticked; the first
 * ticked is A unless swapped. It closes, and forgets the swap, as soon as that stops being true.
 * The analysis runs again whenever the pair, the judging settings or the tolerance change; a reply for an
 * earlier request is dropped, so the view never shows figures of a pair or limits since left.
 */
export const useBidirectionalStore = defineStore('bidirectional', () => {
  const files = useFilesStore()
  const viewSettings = useViewSettingsStore()
  /** Metres; null leaves the tolerance to the analysis's own default. */
  const toleranceM = ref<number | null>(null)
  const swapped = ref(false)
  const opened = ref(false)
  const analysis = ref<BidirectionalAnalysis | null>(null)
  const error = ref<string | null>(null)
  const running = ref(false)

  const tickedPair = computed<[string, string] | null>(() => {
    const ticked = [...files.selectedForCompare]
    if (ticked.length !== 2) return null
    const [first, second] = ticked
    return isBidirectionalPair(files.files.get(first), files.files.get(second)) ? [first, second] : null
  })
  const isOffered = computed(() => tickedPair.value != null)
  const isShown = computed(() => opened.value && isOffered.value)
  const pair = computed<DirectionPair | null>(() => {
    const ticked = tickedPair.value
    if (ticked == null) return null
    const [first, second] = swapped.value ? [ticked[1], ticked[0]] : ticked
    return { pathA: first, pathB: second }
  })

  watch(isOffered, (offered) => {
    if (!offered) {
      opened.value = false
      swapped.value = false
    }
  })

  let generation = 0

  function analyse(request: AnalysisRequest | null): void {
    const current = ++generation
    error.value = null
    if (request == null) {
      analysis.value = null
      running.value = false
      return
    }
    running.value = true
    const args = bidirectionalArguments(request.pathA, request.pathB, request.judging, request.toleranceM)
    invoke<BidirectionalResult>('analyse_bidirectional', args).then(
      (result) => {
        if (current !== generation) return
        analysis.value = { pathA: request.pathA, pathB: request.pathB, result }
        running.value = false
      },
      (failure: unknown) => {
        if (current !== generation) return
        analysis.value = null
        error.value = errorText(failure)
        running.value = false
        console.error('analyse_bidirectional failed', failure)
      },
    )
  }

  // Everything the analysis reads, as one value: a change of any of it asks again.
  const request = computed<AnalysisRequest | null>(() =>
    isShown.value && pair.value != null
      ? { ...pair.value, judging: viewSettings.judging, toleranceM: toleranceM.value }
      : null,
  )
  watch(request, analyse)

  function open(): void {
    opened.value = true
  }

  function close(): void {
    opened.value = false
  }

  function swap(): void {
    swapped.value = !swapped.value
  }

  function setTolerance(metres: number | null): void {
    toleranceM.value = metres
  }

  function resetTolerance(): void {
    toleranceM.value = null
  }

  return {
    toleranceM,
    swapped,
    analysis,
    error,
    running,
    isOffered,
    isShown,
    pair,
    open,
    close,
    swap,
    setTolerance,
    resetTolerance,
  }
})

export type BidirectionalStore = ReturnType<typeof useBidirectionalStore>
