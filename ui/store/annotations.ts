import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { invoke } from '../bridge'
import type { Annotations, Cursor, Marker } from '../rules/types'
import { isValidIndex, nextCursorLabel, sortMarkers } from './annotationLists'
import { useFilesStore } from './files'

/** The stored annotations of a file as `load_annotations` answers them. */
type LoadedAnnotations = Partial<Annotations> | null

/**
 * Each file's markers and cursors, saved beside the trace after every change. The files store
 * decides when a file's sidecar is read and when the file is forgotten; this store keeps the
 * lists and writes them, and reads the current file from the files store. The two stores use
 * each other, so neither reads the other while it is being set up, only in its getters and
 * actions.
 */
export const useAnnotationsStore = defineStore('annotations', () => {
  const files = useFilesStore()
  const markers = ref(new Map<string, Marker[]>())
  const cursors = ref(new Map<string, Cursor[]>())

  // Files whose sidecar has not been read, while `load_annotations` is in flight and for good
  // when it fails: writing would replace what the user saved before with only what was added
  // since, so their changes stay in memory. A successful load replaces them with the sidecar's.
  const unreadSidecars = new Set<string>()

  const currentMarkers = computed(() =>
    files.currentFile === null ? [] : (markers.value.get(files.currentFile) ?? []),
  )
  const currentCursors = computed(() =>
    files.currentFile === null ? [] : (cursors.value.get(files.currentFile) ?? []),
  )

  /** Holds back every write for the file until its sidecar has been read. */
  function awaitSidecar(path: string) {
    unreadSidecars.add(path)
  }

  /**
   * Reads the file's sidecar; while `isWanted()` still holds when it arrives, its markers and
   * cursors replace the file's and writes are let through. Rejects with the command's error, and
   * the writes stay held.
   */
  async function readSidecar(path: string, isWanted: () => boolean): Promise<void> {
    unreadSidecars.add(path)
    const loaded = await invoke<LoadedAnnotations>('load_annotations', { path })
    if (!isWanted()) return
    unreadSidecars.delete(path)
    markers.value.set(path, loaded?.markers ?? [])
    cursors.value.set(path, loaded?.cursors ?? [])
  }

  /** Drops a closed file's lists; nothing is written. */
  function forgetFile(path: string) {
    unreadSidecars.delete(path)
    markers.value.delete(path)
    cursors.value.delete(path)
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

  return {
    markers,
    cursors,
    currentMarkers,
    currentCursors,
    awaitSidecar,
    readSidecar,
    forgetFile,
    addMarker,
    updateMarker,
    removeMarker,
    addCursor,
    removeCursor,
    clearCursors,
  }
})

export type AnnotationsStore = ReturnType<typeof useAnnotationsStore>
