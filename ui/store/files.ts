import { defineStore } from 'pinia'
import { computed, markRaw, ref } from 'vue'
import { errorText, invoke, type FolderChoice } from '../bridge'
import { fetchLeanRecord, fetchTraceSamples } from '../bridge/traceData'
import { closeTrace } from '../bridge/traces'
import { isValidIndex, nextCursorLabel, sortMarkers } from './annotations'
import { findDuplicate, traceFingerprint } from './fingerprint'
import {
  DEFAULT_LOSS_THRESHOLD_DB,
  DEFAULT_REFLECTANCE_THRESHOLD_DB,
  defaultViewSettings,
  type ViewSettings,
} from '../rules/settings'
import { baseName } from '../rules/text'
import type { Annotations, Cursor, DistanceUnit, Marker, SORFile, TraceSamples } from '../rules/types'
import { createOpenQueue, type OpenProgress } from './openQueue'

export type { OpenProgress } from './openQueue'

export const DEFAULT_END_OF_FIBER_THRESHOLD_DB = 3

/**
 * Files being read at once; the rest wait their turn in the order they were asked for. More
 * in flight only queue up on the native side's one worker while their replies, arriving
 * together, keep the page from drawing.
 */
export const FILES_IN_FLIGHT = 4

/** The stored annotations of a file as `load_annotations` answers them. */
type LoadedAnnotations = Partial<Annotations> | null

// A folder's own name, also when given with a trailing slash; the root keeps its slash.
function folderName(folder: string): string {
  return baseName(folder.replace(/\/+$/, '')) || folder
}

/**
 * The page's single store: open files with their records, traces and annotations,
 * the current file, the comparison, the view settings, load errors and duplicate findings.
 *
 * Command results arrive later, in any order; each is applied in one synchronous step,
 * so views see all of a result's changes or none.
 */
export const useFilesStore = defineStore('files', () => {
  const defaults = defaultViewSettings()
  const openFiles = ref(new Set<string>())
  const files = ref(new Map<string, SORFile>())
  const currentFile = ref<string | null>(null)
  const summaryData = ref(new Map<string, TraceSamples>())
  const selectedForCompare = ref(new Set<string>())
  const markers = ref(new Map<string, Marker[]>())
  const cursors = ref(new Map<string, Cursor[]>())
  const distanceUnit = ref<DistanceUnit>(defaults.distanceUnit)
  const lossThresholdDb = ref(defaults.lossThresholdDb)
  const reflectanceThresholdDb = ref(defaults.reflectanceThresholdDb)
  const endOfFiberThresholdDb = ref(DEFAULT_END_OF_FIBER_THRESHOLD_DB)
  const useThousandsSeparator = ref(defaults.useThousandsSeparator)
  const unitDbm = ref(defaults.unitDbm)
  const launchPowers = ref(new Map<string, number>())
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
  // Files whose sidecar has not been read, while `load_annotations` is in flight and for good
  // when it fails: writing would replace what the user saved before with only what was added
  // since, so their changes stay in memory. A successful load replaces them with the sidecar's.
  const unreadSidecars = new Set<string>()
  // Files asked for whose reading has not finished yet.
  const reading = new Set<string>()
  // Files handed in from outside while no file was current, in the order handed: the first to
  // get its record becomes current once every one before it has got its own or failed.
  let handedInWaiting: string[] = []

  const currentData = computed(() => (currentFile.value === null ? null : files.value.get(currentFile.value)))
  const currentSummaryData = computed(() =>
    currentFile.value === null ? null : summaryData.value.get(currentFile.value),
  )
  const currentMarkers = computed(() =>
    currentFile.value === null ? [] : (markers.value.get(currentFile.value) ?? []),
  )
  const currentCursors = computed(() =>
    currentFile.value === null ? [] : (cursors.value.get(currentFile.value) ?? []),
  )
  const compareCount = computed(() => selectedForCompare.value.size)
  const isComparing = computed(() => compareCount.value >= 2)
  // What the view rules read, as one value; the launch powers stay the store's own map, so a
  // rule that reads one file's power follows a change of it.
  const viewSettings = computed<ViewSettings>(() => ({
    distanceUnit: distanceUnit.value,
    useThousandsSeparator: useThousandsSeparator.value,
    lossThresholdDb: lossThresholdDb.value,
    reflectanceThresholdDb: reflectanceThresholdDb.value,
    unitDbm: unitDbm.value,
    launchPowers: launchPowers.value,
  }))

  /** Runs `apply` only while `path` is still at the generation the request was sent in. */
  function whileCurrent<T>(path: string, apply: (value: T) => void): (value: T) => void {
    const generation = generations.get(path)
    return (value) => {
      if (generations.get(path) === generation) apply(value)
    }
  }

  function keepFirstLoadError(path: string, command: string, error: unknown) {
    if (!loadErrors.value.has(path)) loadErrors.value.set(path, `${command}: ${errorText(error)}`)
  }

  const queue = createOpenQueue(FILES_IN_FLIGHT, readThenSettle, (progress) => {
    openProgress.value = progress
  })

  function openFile(path: string) {
    const generation = ++lastGeneration
    generations.set(path, generation)
    loadErrors.value.delete(path)
    unreadSidecars.add(path)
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

  // A file's turn: it is opened first, and its record and trace, which exist only for an opened
  // file, are asked for once the open has succeeded. Resolves when every reply has arrived.
  async function readFile(path: string): Promise<void> {
    const generation = generations.get(path)
    const isCurrent = () => generations.get(path) === generation
    const opening = invoke<string>('open_sorfile', { path })
    loadAnnotations(path)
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
    await Promise.all([
      fetchLeanRecord<SORFile>(path).then(
        whileCurrent(path, (record: SORFile) => {
          // Records and traces are never changed in place: raw keeps large traces cheap.
          files.value.set(path, markRaw(record))
          selectHandedInFile()
        }),
        whileCurrent(path, (error: unknown) => {
          keepFirstLoadError(path, 'get_sorfile', error)
          console.error('get_sorfile failed for', path, error)
        }),
      ),
      fetchTraceSamples(path).then(
        whileCurrent(path, (samples: TraceSamples) => keepSamples(path, samples)),
        whileCurrent(path, (error: unknown) => {
          keepFirstLoadError(path, 'get_summary', error)
          console.error('get_summary failed for', path, error)
        }),
      ),
    ])
  }

  // The file's trace, and whether it repeats the trace of a file opened before it.
  function keepSamples(path: string, samples: TraceSamples): void {
    summaryData.value.set(path, markRaw(samples))
    const fingerprint = traceFingerprint(samples)
    traceHashes.value.set(path, fingerprint)
    duplicates.value.delete(path)
    const original = findDuplicate(traceHashes.value, path, fingerprint)
    if (original !== undefined) duplicates.value.set(path, original)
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
      const samples = await fetchTraceSamples(path).catch(failed)
      stillOpen(() => {
        if (!summaryData.value.has(path)) keepSamples(path, samples)
      })
    }
  }

  function closeFile(path: string) {
    closeTrace(path)
    generations.delete(path)
    queue.drop(path)
    unreadSidecars.delete(path)
    reading.delete(path)
    for (const collection of [
      openFiles,
      files,
      summaryData,
      markers,
      cursors,
      selectedForCompare,
      hiddenTraces,
      traceHashes,
      duplicates,
      launchPowers,
      loadErrors,
    ]) {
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

  function loadAnnotations(path: string) {
    unreadSidecars.add(path)
    invoke<LoadedAnnotations>('load_annotations', { path }).then(
      whileCurrent(path, (loaded: LoadedAnnotations) => {
        unreadSidecars.delete(path)
        markers.value.set(path, loaded?.markers ?? [])
        cursors.value.set(path, loaded?.cursors ?? [])
      }),
      whileCurrent(path, (error: unknown) => {
        keepFirstLoadError(path, 'load_annotations', error)
        console.error(error)
      }),
    )
  }

  function persistAnnotations(path: string) {
    if (unreadSidecars.has(path)) {
      console.warn('save_annotations withheld for', path, 'until its sidecar has been read')
      return
    }
    const annotations: Annotations = {
      markers: markers.value.get(path) ?? [],
      cursors: cursors.value.get(path) ?? [],
    }
    invoke<null>('save_annotations', { path, annotations }).catch((error: unknown) => {
      console.error(error)
    })
  }

  function addMarker(path: string, marker: Marker) {
    markers.value.set(path, sortMarkers([...(markers.value.get(path) ?? []), marker]))
    persistAnnotations(path)
  }

  function updateMarker(path: string, index: number, changes: Partial<Marker>) {
    const list = markers.value.get(path) ?? []
    if (isValidIndex(list, index)) {
      const updated = [...list]
      updated[index] = { ...list[index], ...changes }
      markers.value.set(path, sortMarkers(updated))
    }
    persistAnnotations(path)
  }

  function removeMarker(path: string, index: number) {
    const list = markers.value.get(path) ?? []
    if (isValidIndex(list, index)) markers.value.set(path, list.filter((_, at) => at !== index))
    persistAnnotations(path)
  }

  function addCursor(path: string, distanceMetres: number) {
    const list = cursors.value.get(path) ?? []
    cursors.value.set(path, [...list, { label: nextCursorLabel(list), distance_m: distanceMetres }])
    persistAnnotations(path)
  }

  function removeCursor(path: string, index: number) {
    const list = cursors.value.get(path) ?? []
    if (isValidIndex(list, index)) cursors.value.set(path, list.filter((_, at) => at !== index))
    persistAnnotations(path)
  }

  function clearCursors(path: string) {
    cursors.value.set(path, [])
    persistAnnotations(path)
  }

  function setDistanceUnit(unit: DistanceUnit) {
    distanceUnit.value = unit
  }

  function setLossThreshold(value: number) {
    lossThresholdDb.value = value
  }

  function setReflectanceThreshold(value: number) {
    reflectanceThresholdDb.value = value
  }

  function setEndOfFiberThreshold(value: number) {
    endOfFiberThresholdDb.value = value
  }

  function resetThresholds() {
    lossThresholdDb.value = DEFAULT_LOSS_THRESHOLD_DB
    reflectanceThresholdDb.value = DEFAULT_REFLECTANCE_THRESHOLD_DB
    endOfFiberThresholdDb.value = DEFAULT_END_OF_FIBER_THRESHOLD_DB
  }

  function setUseThousandsSeparator(value: boolean) {
    useThousandsSeparator.value = value
  }

  function setUnitDbm(value: boolean) {
    unitDbm.value = value
  }

  function setLaunchPower(path: string, dbm: number) {
    launchPowers.value.set(path, dbm)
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
    markers,
    cursors,
    distanceUnit,
    lossThresholdDb,
    reflectanceThresholdDb,
    endOfFiberThresholdDb,
    useThousandsSeparator,
    unitDbm,
    launchPowers,
    hiddenTraces,
    traceHashes,
    duplicates,
    loadErrors,
    openProgress,
    emptyFolderNotice,
    currentData,
    currentSummaryData,
    currentMarkers,
    currentCursors,
    compareCount,
    isComparing,
    viewSettings,
    openFile,
    openHandedFiles,
    openFolder,
    dismissEmptyFolderNotice,
    fetchMissingTraceData,
    closeFile,
    setCurrentFile,
    dismissLoadError,
    toggleCompare,
    clearCompare,
    loadAnnotations,
    persistAnnotations,
    addMarker,
    updateMarker,
    removeMarker,
    addCursor,
    removeCursor,
    clearCursors,
    setDistanceUnit,
    setLossThreshold,
    setReflectanceThreshold,
    setEndOfFiberThreshold,
    resetThresholds,
    setUseThousandsSeparator,
    setUnitDbm,
    setLaunchPower,
    toggleTraceHidden,
  }
})

export type FilesStore = ReturnType<typeof useFilesStore>
