import { defineStore } from 'pinia'
import { computed, markRaw, ref } from 'vue'
import { errorText, invoke, type FolderChoice } from '../bridge'
import { fetchLeanRecord, fetchTraceSamples } from '../bridge/traceData'
import { closeTrace } from '../bridge/traces'
import { useAnnotationsStore } from './annotations'
import { findDuplicate, traceFingerprint } from './fingerprint'
import { baseName } from '../rules/text'
import type { SORFile, TraceSamples } from '../rules/types'
import { createOpenQueue, type OpenProgress } from './openQueue'
import { useViewSettingsStore } from './viewSettings'

export type { OpenProgress } from './openQueue'

/**
 * Files being read at once; the rest wait their turn in the order they were asked for. More
 * in flight only queue up on the native side's one worker while their replies, arriving
 * together, keep the page from drawing. The same number of traces are fetched at once in the
 * background once every file is in.
 */
export const FILES_IN_FLIGHT = 4

/**
 * The levels held besides the traces shown and those fetched for a batch report: the most
 * recently shown or fetched traces, up to this many bytes, so that going back to a trace just
 * seen, or to any trace of a folder of ordinary size (100 traces of the corpus take 11 MiB), draws
 * it without a fetch. A cable's 576 traces held whole would take 180 MB of the page's memory for
 * a duplicate mark each; this holds about fifty of them.
 */
export const SAMPLES_KEPT_BYTES = 16 * 2 ** 20

// A folder's own name, also when given with a trailing slash; the root keeps its slash.
function folderName(folder: string): string {
  return baseName(folder.replace(/\/+$/, '')) || folder
}

/**
 * The open files: opening, reading and closing them, their records and traces, the current
 * file, the files ticked for comparison and the traces hidden among them, duplicate findings,
 * load errors and the opening's progress. A file's annotations and launch power live in their
 * own stores; this one reads the file's sidecar with it and forgets both when it is closed.
 *
 * Command results arrive later, in any order; each is applied in one synchronous step,
 * so views see all of a result's changes or none.
 */
export const useFilesStore = defineStore('files', () => {
  const annotations = useAnnotationsStore()
  const viewSettings = useViewSettingsStore()
  const openFiles = ref(new Set<string>())
  const files = ref(new Map<string, SORFile>())
  const currentFile = ref<string | null>(null)
  const summaryData = ref(new Map<string, TraceSamples>())
  const selectedForCompare = ref(new Set<string>())
  const hiddenTraces = ref(new Set<string>())
  const traceHashes = ref(new Map<string, string>())
  const duplicates = ref(new Map<string, string>())
  const loadErrors = ref(new Map<string, string>())
  const openProgress = ref<OpenProgress | null>(null)
  const emptyFolderNotice = ref<string | null>(null)

  // Each open (and each close) gives the path a new generation; a result from an older
  // generation belongs to a file that has since been closed or reopened and is dropped,
  // so a closed file leaves nothing behind, whatever was still in flight.
  const generations = new Map<string, number>()
  let lastGeneration = 0
  // Files asked for whose reading has not finished yet.
  const reading = new Set<string>()
  // Files handed in from outside while no file was current, in the order handed: the first to
  // get its record becomes current once every one before it has got its own or failed.
  let handedInWaiting: string[] = []
  // Opened files whose trace has not been asked for, in the order opened. A file is listed once
  // its record is here; its trace, which only the chart and the duplicate mark read, is fetched
  // at once for a trace the chart shows, and for the others once every file asked for is in, so
  // that a large batch opens and its table fills without the traces' fetches in the way.
  const samplesWaiting = new Set<string>()
  let samplesInFlight = 0
  // The traces being fetched, by the generation of the file they were asked for.
  const samplesFetching = new Map<string, number | undefined>()
  // The traces the chart shows, and those fetched for a batch report: held for as long as the file.
  let shownTraces = new Set<string>()
  const batchTraces = new Set<string>()
  // The traces held, least recently shown or fetched first; past SAMPLES_KEPT_BYTES the first go.
  const recentTraces = new Set<string>()

  const currentData = computed(() => (currentFile.value === null ? null : files.value.get(currentFile.value)))
  const currentSummaryData = computed(() =>
    currentFile.value === null ? null : summaryData.value.get(currentFile.value),
  )
  const compareCount = computed(() => selectedForCompare.value.size)
  const isComparing = computed(() => compareCount.value >= 2)

  /** Whether `path` is still at the generation it has now: false once closed or opened again. */
  function isStillCurrent(path: string): () => boolean {
    const generation = generations.get(path)
    return () => generations.get(path) === generation
  }

  /** Runs `apply` only while `path` is still at the generation the request was sent in. */
  function whileCurrent<T>(path: string, apply: (value: T) => void): (value: T) => void {
    const isCurrent = isStillCurrent(path)
    return (value) => {
      if (isCurrent()) apply(value)
    }
  }

  function keepFirstLoadError(path: string, command: string, error: unknown) {
    if (!loadErrors.value.has(path)) loadErrors.value.set(path, `${command}: ${errorText(error)}`)
  }

  const queue = createOpenQueue(FILES_IN_FLIGHT, readThenSettle, (progress) => {
    openProgress.value = progress
    if (progress === null) fetchWaitingSamples()
  })

  function openFile(path: string) {
    const generation = ++lastGeneration
    generations.set(path, generation)
    loadErrors.value.delete(path)
    annotations.awaitSidecar(path)
    reading.add(path)
    queue.add(path, () => generations.get(path) === generation)
  }

  /**
   * Opens files handed in from outside the page (command line, file manager, a drop), in their
   * order. When no file is current, the first of them becomes current as soon as its record is
   * here, so its chart shows at once and never as an empty view of a file still loading; if it
   * fails to open, the next one takes its place.
   */
  function openHandedFiles(paths: string[]) {
    if (currentFile.value === null) handedInWaiting.push(...paths)
    for (const path of paths) openFile(path)
    selectHandedInFile()
  }

  function selectHandedInFile() {
    if (currentFile.value !== null) {
      handedInWaiting = []
      return
    }
    for (const [index, path] of handedInWaiting.entries()) {
      if (files.value.has(path)) {
        handedInWaiting = []
        currentFile.value = path
        return
      }
      if (reading.has(path)) {
        handedInWaiting = handedInWaiting.slice(index)
        return
      }
    }
    handedInWaiting = []
  }

  /** Opens the traces of a chosen folder; one without any leaves a notice saying so. */
  function openFolder(choice: FolderChoice) {
    emptyFolderNotice.value = choice.paths.length === 0 ? `No SOR files in ${folderName(choice.folder)}` : null
    for (const path of choice.paths) openFile(path)
  }

  function dismissEmptyFolderNotice() {
    emptyFolderNotice.value = null
  }

  async function readThenSettle(path: string): Promise<void> {
    const generation = generations.get(path)
    try {
      await readFile(path)
    } finally {
      if (generations.get(path) === generation) {
        reading.delete(path)
        selectHandedInFile()
      }
    }
  }

  // A file's turn: it is opened first, and its record, which exists only for an opened file, is
  // asked for once the open has succeeded; its trace waits (see samplesWaiting). Resolves when
  // the record has arrived or failed.
  async function readFile(path: string): Promise<void> {
    const isCurrent = isStillCurrent(path)
    const opening = invoke<string>('open_sorfile', { path })
    readSidecar(path)
    try {
      await opening
    } catch (error) {
      if (isCurrent()) {
        loadErrors.value.set(path, `open_sorfile: ${errorText(error)}`)
        console.error('open_sorfile failed for', path, error)
      }
      return
    }
    if (!isCurrent()) return
    openFiles.value.add(path)
    if (shownTraces.has(path)) fetchSamples(path)
    else samplesWaiting.add(path)
    await fetchLeanRecord<SORFile>(path).then(
      whileCurrent(path, (record: SORFile) => {
        // Records and traces are never changed in place: raw keeps large traces cheap.
        files.value.set(path, markRaw(record))
        selectHandedInFile()
      }),
      whileCurrent(path, (error: unknown) => {
        keepFirstLoadError(path, 'get_sorfile', error)
        console.error('get_sorfile failed for', path, error)
      }),
    )
  }

  /**
   * The traces the chart shows now: held while shown, and fetched at once where missing, ahead of
   * those waiting.
   */
  function showTraces(paths: readonly string[]): void {
    shownTraces = new Set(paths)
    for (const path of paths) {
      if (summaryData.value.has(path)) {
        markRecent(path)
      } else if (samplesWaiting.delete(path) || (openFiles.value.has(path) && !samplesFetching.has(path))) {
        fetchSamples(path)
      }
    }
    forgetOldTraces()
  }

  // Moves `path` to the newest end of the traces held.
  function markRecent(path: string): void {
    recentTraces.delete(path)
    recentTraces.add(path)
  }

  function forgetOldTraces(): void {
    const newestFirst = [...recentTraces].filter((path) => !shownTraces.has(path) && !batchTraces.has(path)).reverse()
    let bytes = 0
    for (const path of newestFirst) {
      bytes += summaryData.value.get(path)?.levels.byteLength ?? 0
      if (bytes > SAMPLES_KEPT_BYTES) {
        recentTraces.delete(path)
        summaryData.value.delete(path)
      }
    }
  }

  // The waiting traces, a few at a time in the order opened, while no file is being opened.
  function fetchWaitingSamples(): void {
    while (samplesInFlight < FILES_IN_FLIGHT && openProgress.value === null && samplesWaiting.size > 0) {
      const [path] = samplesWaiting
      samplesWaiting.delete(path)
      samplesInFlight += 1
      fetchSamples(path).finally(() => {
        samplesInFlight -= 1
        fetchWaitingSamples()
      })
    }
  }

  function fetchSamples(path: string): Promise<void> {
    const generation = generations.get(path)
    samplesFetching.set(path, generation)
    return fetchTraceSamples(path)
      .then(
        whileCurrent(path, (samples: TraceSamples) => keepSamples(path, samples)),
        whileCurrent(path, (error: unknown) => {
          keepFirstLoadError(path, 'get_summary', error)
          console.error('get_summary failed for', path, error)
        }),
      )
      .finally(() => {
        if (samplesFetching.get(path) === generation) samplesFetching.delete(path)
      })
  }

  // The file's trace, and whether it repeats the trace of a file opened before it. The trace
  // itself is held while it is among the recent ones (see forgetOldTraces).
  function keepSamples(path: string, samples: TraceSamples): void {
    summaryData.value.set(path, markRaw(samples))
    markRecent(path)
    forgetOldTraces()
    const fingerprint = traceFingerprint(samples)
    traceHashes.value.set(path, fingerprint)
    // Touched only when the finding changes: a trace fetched again (shown again once forgotten)
    // would otherwise have the whole file list drawn again for the same mark.
    const original = findDuplicate(traceHashes.value, path, fingerprint)
    if (duplicates.value.get(path) === original) return
    if (original === undefined) duplicates.value.delete(path)
    else duplicates.value.set(path, original)
  }

  /**
   * Fetches an opened file's record, and its samples when `withSamples`, where the store has none
   * (an earlier fetch failed), for readers that need every trace whole, such as the batch report.
   * Rejects with the fetch's error text. What arrives once the file was closed is dropped.
   */
  async function fetchMissingTraceData(path: string, withSamples: boolean): Promise<void> {
    const stillOpen = whileCurrent(path, (apply: () => void) => {
      if (openFiles.value.has(path)) apply()
    })
    const failed = (error: unknown) => Promise.reject(errorText(error))
    if (!files.value.has(path)) {
      const record = await fetchLeanRecord<SORFile>(path).catch(failed)
      stillOpen(() => {
        if (!files.value.has(path)) files.value.set(path, markRaw(record))
      })
    }
    if (withSamples && !summaryData.value.has(path)) {
      samplesWaiting.delete(path)
      const samples = await fetchTraceSamples(path).catch(failed)
      stillOpen(() => {
        batchTraces.add(path)
        if (!summaryData.value.has(path)) keepSamples(path, samples)
      })
    }
  }

  /**
   * Lets go of the traces fetched for a batch report once it is over: past those shown and the
   * most recent ones they are fetched again when next needed, so that a whole cable's traces do
   * not stay held after its report.
   */
  function releaseBatchTraces(): void {
    batchTraces.clear()
    forgetOldTraces()
  }

  function closeFile(path: string) {
    closeTrace(path)
    generations.delete(path)
    // Before the batch hears of it: a batch it ends starts on the traces still waiting.
    samplesWaiting.delete(path)
    samplesFetching.delete(path)
    batchTraces.delete(path)
    recentTraces.delete(path)
    queue.drop(path)
    reading.delete(path)
    annotations.forgetFile(path)
    viewSettings.forgetFile(path)
    for (const collection of [openFiles, files, summaryData, selectedForCompare, hiddenTraces, traceHashes, duplicates, loadErrors]) {
      collection.value.delete(path)
    }
    for (const [duplicate, original] of duplicates.value) {
      if (original === path) duplicates.value.delete(duplicate)
    }
    if (currentFile.value === path) currentFile.value = null
    selectHandedInFile()
  }

  function setCurrentFile(path: string) {
    currentFile.value = path
  }

  function dismissLoadError(path: string) {
    loadErrors.value.delete(path)
  }

  function toggleCompare(path: string) {
    if (!selectedForCompare.value.delete(path)) selectedForCompare.value.add(path)
  }

  function clearCompare() {
    selectedForCompare.value.clear()
  }

  // A sidecar that cannot be read is the file's load error, unless an earlier failure came first.
  function readSidecar(path: string) {
    annotations.readSidecar(path, isStillCurrent(path)).catch(
      whileCurrent(path, (error: unknown) => {
        keepFirstLoadError(path, 'load_annotations', error)
        console.error(error)
      }),
    )
  }

  function toggleTraceHidden(path: string) {
    if (!hiddenTraces.value.delete(path)) hiddenTraces.value.add(path)
  }

  return {
    openFiles,
    files,
    currentFile,
    summaryData,
    selectedForCompare,
    hiddenTraces,
    traceHashes,
    duplicates,
    loadErrors,
    openProgress,
    emptyFolderNotice,
    currentData,
    currentSummaryData,
    compareCount,
    isComparing,
    openFile,
    openHandedFiles,
    openFolder,
    dismissEmptyFolderNotice,
    showTraces,
    fetchMissingTraceData,
    releaseBatchTraces,
    closeFile,
    setCurrentFile,
    dismissLoadError,
    toggleCompare,
    clearCompare,
    toggleTraceHidden,
  }
})

export type FilesStore = ReturnType<typeof useFilesStore>
