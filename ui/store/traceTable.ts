import { defineStore } from 'pinia'
import { computed, markRaw, ref, shallowRef, watch } from 'vue'
import { errorText, invoke } from '../bridge'
import type { BidirectionalResult } from '../rules/bidirectional'
import { judgingArguments } from '../rules/verdict'
import {
  canBePaired,
  entryKey,
  entryPaths,
  pairKey,
  readTableLines,
  type TableEntry,
  type TraceTableLine,
  type TracePair,
  type TraceTableRow,
} from '../rules/traceTable'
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

/**
 * While files are still opening, the next request waits this many times as long as the last one
 * took from asking to its reply being read, so that the table's requests take about a third of
 * the native side's one worker and of the page's time however long each takes; at most the
 * longest pause, so that the table fills in while a large batch opens.
 */
const PAUSE_PER_REQUEST_TIME = 2
const LONGEST_PAUSE_MS = 1000

function sameItems(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((item, index) => item === b[index])
}

function pairKeyOf(pair: TracePair): string {
  return pairKey(pair.a, pair.b)
}

/**
 * The traces table: its lines as the native side answers them (`get_trace_table`): a row of
 * figures per open file, judged by the limits of the "Both directions" view and counted by the
 * view settings' display thresholds, and the pairs among them, found and analysed there as one
 * fibre; the user's own pairings; the sort, the filter and the entries ticked for export.
 *
 * Every open path is asked for at once, with the hand pairings, whenever any of it changes. One
 * request is out at a time: what changes meanwhile is asked for, once, when it answers, so that
 * files arriving one by one never flood the native side. Until a reply arrives the last one stays
 * in view, so that changing a limit never empties the table; hand pairings and closed files show
 * at once, and a reply never brings back a file closed after it was asked for.
 */
export const useTraceTableStore = defineStore('traceTable', () => {
  const files = useFilesStore()
  const viewSettings = useViewSettingsStore()
  const bidirectional = useBidirectionalStore()
  const rows = ref(new Map<string, TraceTableRow>())
  /** The pairs of the last reply, as the native side made them. */
  const answeredPairs = shallowRef<TracePair[]>([])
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
  /**
   * The open paths that have their row, in listed order. It stays the same array while files
   * arrive without a row, so that what is built from the lines is not built again for each file
   * opened, only for each reply.
   */
  const listed = computed<string[]>((previous) => {
    const next = paths.value.filter((path) => rows.value.has(path))
    return previous !== undefined && sameItems(previous, next) ? previous : next
  })
  /** Open files whose row has not arrived. */
  const waitingCount = computed(() => paths.value.length - listed.value.length)
  /**
   * The pairs in view: those made by hand, and those the native side answered that no hand
   * pairing made since has split; listed order of A.
   */
  const pairs = computed<TracePair[]>(() => {
    const chosen = new Set(handUnpaired.value)
    const byHand = handPairs.value.filter((pair) => rows.value.has(pair.a) && rows.value.has(pair.b))
    for (const pair of handPairs.value) chosen.add(pair.a).add(pair.b)
    const answered = answeredPairs.value.filter(
      (pair) => !chosen.has(pair.a) && !chosen.has(pair.b) && rows.value.has(pair.a) && rows.value.has(pair.b),
    )
    const position = new Map(listed.value.map((path, index) => [path, index]))
    return [...byHand, ...answered].sort((x, y) => position.get(x.a)! - position.get(y.a)!)
  })

  /** Every entry in listed order, as the native side lists its lines: a pair stands where its A does. */
  const allEntries = computed<TableEntry[]>(() => {
    const pairOf = new Map<string, TracePair>()
    for (const pair of pairs.value) pairOf.set(pair.a, pair).set(pair.b, pair)
    return listed.value.flatMap<TableEntry>((path) => {
      const row = rows.value.get(path)!
      const pair = pairOf.get(path)
      if (pair === undefined) return [{ kind: 'trace', row }]
      if (pair.a !== path) return []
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

  /** Everything a request carries but the paths: a change of any of it asks again. */
  const tableArguments = computed(() => ({
    ...judgingArguments(viewSettings.judging),
    loss_threshold_db: viewSettings.lossThresholdDb,
    reflectance_threshold_db: viewSettings.reflectanceThresholdDb,
    ...(bidirectional.toleranceM == null ? {} : { tolerance_m: bidirectional.toleranceM }),
    paired: handPairs.value.map(({ a, b }) => ({ a, b })),
    unpaired: [...handUnpaired.value],
  }))

  // One request out at a time, so replies come in the order asked and an older one never
  // overwrites a newer; what a reply can still be wrong about is a file closed since it was sent.
  // While files are still opening, each request over every open path waits its turn on the
  // native side's one worker with the opening itself: asking again at once after each reply,
  // 576 traces of 288 fibres took 22 s to open and pair; waiting a second after each, 10 s. The
  // requests made while opening are not wasted: each pair is analysed once, natively, so the last
  // request finds most of the analyses done.
  let inFlight = false
  /** A change not yet asked for. */
  let changed = false
  /** The last request sent, as text, so that a change back to it is not asked again. */
  let lastSent: string | null = null
  /** Paths closed since the request in flight was sent: its reply speaks of a file since left. */
  const closedSinceSent = new Set<string>()

  /** The wait after a reply while files are opening; the next request goes when it ends. */
  let pause: ReturnType<typeof setTimeout> | null = null
  /** When the request in flight was sent (performance.now()). */
  let sentAt = 0

  function endPause(): void {
    if (pause !== null) clearTimeout(pause)
    pause = null
    inFlight = false
    sendNext()
  }
  // The last files in: the table need not wait out the pause to be whole.
  watch(
    () => files.openProgress === null,
    (settled) => {
      if (settled && pause !== null) endPause()
    },
  )

  function askAgain(): void {
    changed = true
    sendNext()
  }

  function sendNext(): void {
    if (inFlight || !changed) return
    changed = false
    const args = { paths: paths.value, ...tableArguments.value }
    const text = JSON.stringify(args)
    if (paths.value.length === 0 || text === lastSent) return
    lastSent = text
    inFlight = true
    sentAt = performance.now()
    closedSinceSent.clear()
    invoke<TraceTableLine[]>('get_trace_table', args)
      .then(
        (lines) => {
          const open = new Set(paths.value)
          const read = readTableLines(lines, (path) => open.has(path) && !closedSinceSent.has(path))
          for (const row of read.rows.values()) markRaw(row)
          for (const analysis of read.analyses.values()) markRaw(analysis)
          rows.value = read.rows
          answeredPairs.value = read.pairs
          analyses.value = read.analyses
          analysisErrors.value = read.analysisErrors
          fetchError.value = null
        },
        (failure: unknown) => {
          // Forgotten, so that the next change asks again even for the same request.
          lastSent = null
          fetchError.value = errorText(failure)
          console.error('get_trace_table failed', failure)
        },
      )
      .finally(() => {
        if (files.openProgress === null) endPause()
        else pause = setTimeout(endPause, Math.min((performance.now() - sentAt) * PAUSE_PER_REQUEST_TIME, LONGEST_PAUSE_MS))
      })
  }

  watch(
    paths,
    (open, before: readonly string[] = []) => {
      const isOpen = new Set(open)
      const closed = before.filter((path) => !isOpen.has(path))
      if (closed.length > 0) {
        // A file opened again under the same path must be asked for again, even where the
        // request would read as the last one sent.
        lastSent = null
        for (const path of closed) {
          closedSinceSent.add(path)
          rows.value.delete(path)
          ticked.value.delete(path)
          handUnpaired.value.delete(path)
        }
        handPairs.value = handPairs.value.filter((pair) => isOpen.has(pair.a) && isOpen.has(pair.b))
      }
      askAgain()
    },
    { immediate: true },
  )
  watch(tableArguments, askAgain)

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
