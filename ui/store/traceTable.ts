import { defineStore } from 'pinia'
import { computed, markRaw, ref, watch } from 'vue'
import { errorText, invoke } from '../bridge'
import { bidirectionalArguments, type BidirectionalResult } from '../rules/bidirectional'
import { canBePaired, pairTraces } from '../rules/tracePairs'
import { judgingArguments } from '../rules/verdict'
import { entryKey, entryPaths, pairKey, type TableEntry, type TracePair, type TraceTableRow } from '../rules/traceTable'
import {
  entryFigures,
  nextSort,
  tableColumns,
  viewEntries,
  type ColumnId,
  type EntryFigures,
  type TableSort,
} from '../rules/traceTableView'
import { useBidirectionalStore } from './bidirectional'
import { useFilesStore } from './files'
import { useViewSettingsStore } from './viewSettings'

function pairKeyOf(pair: TracePair): string {
  return pairKey(pair.a, pair.b)
}

/**
 * The traces table: one row of figures per open file (`get_trace_table`), judged by the limits
 * of the "Both directions" view and counted by the view settings' display thresholds; the pairs
 * among them, automatic or by hand, each analysed as one fibre (`analyse_bidirectional`); the
 * sort, the filter and the entries ticked for export.
 *
 * A file opened is asked for alone; a change of the limits or thresholds asks again for every
 * file and every pair. Each request gives what it asks for a new generation: a reply for a file
 * or pair since closed, unpaired or asked for again is dropped, so the table never shows
 * figures of a file, a pair or limits since left. Until the new reply arrives, the last one
 * stays in view, so that changing a limit never empties the table.
 */
export const useTraceTableStore = defineStore('traceTable', () => {
  const files = useFilesStore()
  const viewSettings = useViewSettingsStore()
  const bidirectional = useBidirectionalStore()
  const rows = ref(new Map<string, TraceTableRow>())
  const fetchError = ref<string | null>(null)
  const handPairs = ref<TracePair[]>([])
  const handUnpaired = ref(new Set<string>())
  const analyses = ref(new Map<string, BidirectionalResult>())
  const analysisErrors = ref(new Map<string, string>())
  const sort = ref<TableSort | null>(null)
  const filter = ref('')
  /** Paths ticked for export; a pair is ticked when both of its traces are. */
  const ticked = ref(new Set<string>())

  const paths = computed(() => [...files.openFiles])
  const orderedRows = computed(() =>
    paths.value.flatMap((path) => {
      const row = rows.value.get(path)
      return row === undefined ? [] : [row]
    }),
  )
  /** Open files whose row has not arrived. */
  const waitingCount = computed(() => paths.value.length - orderedRows.value.length)
  const pairs = computed(() =>
    pairTraces(orderedRows.value, { paired: handPairs.value, unpaired: handUnpaired.value }),
  )

  /** Every entry in the order the files were opened; a pair stands where its A does. */
  const allEntries = computed<TableEntry[]>(() => {
    const pairOf = new Map<string, TracePair>()
    for (const pair of pairs.value) pairOf.set(pair.a, pair).set(pair.b, pair)
    return orderedRows.value.flatMap<TableEntry>((row) => {
      const pair = pairOf.get(row.path)
      if (pair === undefined) return [{ kind: 'trace', row }]
      if (pair.a !== row.path) return []
      return [{ kind: 'pair', a: row, b: rows.value.get(pair.b)!, analysis: analyses.value.get(pairKeyOf(pair)) ?? null }]
    })
  })
  const columns = computed(() => tableColumns(viewSettings.values))
  /** Each entry's figures, worked out once for the sort, the lines drawn and their verdicts. */
  const figures = computed(
    () => new Map(allEntries.value.map((entry) => [entry, entryFigures(viewSettings.values, entry)] as const)),
  )
  function figuresOf(entry: TableEntry): EntryFigures {
    return figures.value.get(entry) ?? entryFigures(viewSettings.values, entry)
  }
  /** What the table shows: the entries matching the filter, in the chosen order. */
  const entries = computed(() =>
    viewEntries(allEntries.value, columns.value, { figuresOf, filter: filter.value, sort: sort.value }),
  )
  const selectedEntries = computed(() => entries.value.filter(isTicked))
  /** The two ticked traces when they are single and could be one fibre, listed order. */
  const pairableTicked = computed<[TraceTableRow, TraceTableRow] | null>(() => {
    if (ticked.value.size !== 2) return null
    const singles = entries.value.flatMap((entry) =>
      entry.kind === 'trace' && ticked.value.has(entry.row.path) ? [entry.row] : [],
    )
    if (singles.length !== 2) return null
    const [a, b] = [...singles].sort((x, y) => paths.value.indexOf(x.path) - paths.value.indexOf(y.path))
    return canBePaired(a, b) ? [a, b] : null
  })

  // The generation each path's row, and each pair's analysis, was last asked for in.
  const rowGenerations = new Map<string, number>()
  const analysisGenerations = new Map<string, number>()
  let lastGeneration = 0

  const tableArguments = computed(() => ({
    ...judgingArguments(viewSettings.judging),
    loss_threshold_db: viewSettings.lossThresholdDb,
    reflectance_threshold_db: viewSettings.reflectanceThresholdDb,
  }))

  function fetchRows(wanted: string[]): void {
    if (wanted.length === 0) return
    const generation = ++lastGeneration
    for (const path of wanted) rowGenerations.set(path, generation)
    invoke<TraceTableRow[]>('get_trace_table', { paths: wanted, ...tableArguments.value }).then(
      (reply) => {
        for (const row of reply) {
          if (rowGenerations.get(row.path) === generation) rows.value.set(row.path, markRaw(row))
        }
        fetchError.value = null
      },
      (failure: unknown) => {
        // Forgotten, so that the next change of the open files asks for them again.
        const lost = wanted.filter((path) => rowGenerations.get(path) === generation)
        if (lost.length === 0) return
        for (const path of lost) rowGenerations.delete(path)
        fetchError.value = errorText(failure)
        console.error('get_trace_table failed', failure)
      },
    )
  }

  function analysePairs(current: readonly TracePair[]): void {
    const keys = new Set(current.map(pairKeyOf))
    for (const key of [...analysisGenerations.keys()]) {
      if (keys.has(key)) continue
      analysisGenerations.delete(key)
      analyses.value.delete(key)
      analysisErrors.value.delete(key)
    }
    for (const pair of current) {
      const key = pairKeyOf(pair)
      if (analysisGenerations.has(key)) continue
      const generation = ++lastGeneration
      analysisGenerations.set(key, generation)
      const args = bidirectionalArguments(pair.a, pair.b, viewSettings.judging, bidirectional.toleranceM)
      invoke<BidirectionalResult>('analyse_bidirectional', args).then(
        (result) => {
          if (analysisGenerations.get(key) !== generation) return
          analyses.value.set(key, markRaw(result))
          analysisErrors.value.delete(key)
        },
        (failure: unknown) => {
          if (analysisGenerations.get(key) !== generation) return
          analyses.value.delete(key)
          analysisErrors.value.set(key, errorText(failure))
          console.error('analyse_bidirectional failed for', pair.a, pair.b, failure)
        },
      )
    }
  }

  watch(
    paths,
    (open) => {
      const isOpen = new Set(open)
      for (const path of [...rowGenerations.keys()]) {
        if (isOpen.has(path)) continue
        rowGenerations.delete(path)
        rows.value.delete(path)
        ticked.value.delete(path)
        handUnpaired.value.delete(path)
      }
      handPairs.value = handPairs.value.filter((pair) => isOpen.has(pair.a) && isOpen.has(pair.b))
      fetchRows(open.filter((path) => !rowGenerations.has(path)))
    },
    { immediate: true },
  )
  watch(tableArguments, () => fetchRows(paths.value))
  watch(pairs, analysePairs, { immediate: true })
  watch(
    () => [viewSettings.judging, bidirectional.toleranceM],
    () => {
      analysisGenerations.clear()
      analysePairs(pairs.value)
    },
  )

  function isTicked(entry: TableEntry): boolean {
    return entryPaths(entry).every((path) => ticked.value.has(path))
  }

  function toggleTicked(entry: TableEntry): void {
    const tick = !isTicked(entry)
    for (const path of entryPaths(entry)) {
      if (tick) ticked.value.add(path)
      else ticked.value.delete(path)
    }
  }

  /** Ticks or unticks every entry the table shows; those the filter hides keep their tick. */
  function setAllTicked(tick: boolean): void {
    for (const path of entries.value.flatMap(entryPaths)) {
      if (tick) ticked.value.add(path)
      else ticked.value.delete(path)
    }
  }

  function sortBy(column: ColumnId): void {
    sort.value = nextSort(sort.value, column)
  }

  function setFilter(text: string): void {
    filter.value = text
  }

  /** Pairs two traces by hand, out of any pair either was in; A is the one listed first. */
  function pairByHand(a: string, b: string): void {
    handPairs.value = [
      ...handPairs.value.filter((pair) => ![a, b].includes(pair.a) && ![a, b].includes(pair.b)),
      { a, b, byHand: true },
    ]
    handUnpaired.value.delete(a)
    handUnpaired.value.delete(b)
  }

  /** Pairs the two ticked traces, when they could be one fibre. */
  function pairTicked(): void {
    const pair = pairableTicked.value
    if (pair !== null) pairByHand(pair[0].path, pair[1].path)
  }

  /** Splits a pair: both traces stay single until paired by hand. */
  function unpair(entry: TableEntry): void {
    if (entry.kind !== 'pair') return
    const split = [entry.a.path, entry.b.path]
    handPairs.value = handPairs.value.filter((pair) => !split.includes(pair.a) && !split.includes(pair.b))
    for (const path of split) handUnpaired.value.add(path)
  }

  function analysisError(entry: TableEntry): string | null {
    return entry.kind === 'pair' ? (analysisErrors.value.get(entryKey(entry)) ?? null) : null
  }

  return {
    rows,
    fetchError,
    handPairs,
    handUnpaired,
    analyses,
    analysisErrors,
    sort,
    filter,
    ticked,
    waitingCount,
    pairs,
    allEntries,
    columns,
    entries,
    figuresOf,
    selectedEntries,
    pairableTicked,
    isTicked,
    toggleTicked,
    setAllTicked,
    sortBy,
    setFilter,
    pairByHand,
    pairTicked,
    unpair,
    analysisError,
  }
})

export type TraceTableStore = ReturnType<typeof useTraceTableStore>
