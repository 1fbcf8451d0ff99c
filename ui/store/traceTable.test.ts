import { flushPromises } from '@vue/test-utils'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { bidirectionalReply } from '../rules/bidirectionalFixtures'
import { entryKey, type TableEntry } from '../rules/traceTable'
import { tableRow, traceLine } from '../rules/traceTableFixtures'
import { useBidirectionalStore } from './bidirectional'
import { openTableWorkspace, type PendingTableCall } from './testTraceTable'
import { useTraceTableStore } from './traceTable'
import { useViewSettingsStore } from './viewSettings'

vi.mock('../bridge', () => ({ invoke: vi.fn(), errorText: String }))

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

// F01 shot from both ends, which the native side pairs, and a single trace of F02.
const east = tableRow('/job/east.sor', { fibre_id: 'F01', location_a: 'CO', location_b: 'CAB' })
const west = tableRow('/job/west.sor', { fibre_id: 'F01', location_a: 'CAB', location_b: 'CO' })
const f02 = tableRow('/job/f02.sor', { fibre_id: 'F02', fibre_length_m: 5000 })
const nativePairs = [[east, west] as const]

function describeEntry(entry: TableEntry): string {
  return entry.kind === 'trace' ? entry.row.file_name : `${entry.a.file_name} + ${entry.b.file_name}`
}

function sentPaths(pending: PendingTableCall[]): unknown[] {
  return pending.map((call) => call.args.paths)
}

describe('the request', () => {
  it('asks for every open path with the judging arguments, and lists the lines in their order', async () => {
    const { pending, answerAll } = await openTableWorkspace([f02, east, west], nativePairs)
    const table = useTraceTableStore()
    expect(pending.map((call) => call.args)).toEqual([
      {
        paths: ['/job/f02.sor', '/job/east.sor', '/job/west.sor'],
        max_non_reflective_loss_db: 0.3,
        max_reflective_loss_db: 0.75,
        max_reflectance_db: -35,
        launch_cord_m: 0,
        receive_cord_m: 0,
        max_link_loss_db: null,
        max_attenuation_db_per_km: null,
        loss_threshold_db: 0.05,
        reflectance_threshold_db: -65,
        paired: [],
        unpaired: [],
      },
    ])
    expect(table.waitingCount).toBe(3)
    await answerAll(bidirectionalReply())
    expect(table.entries.map(describeEntry)).toEqual(['f02.sor', 'east.sor + west.sor'])
    expect(table.pairs).toEqual([{ a: '/job/east.sor', b: '/job/west.sor', byHand: false }])
    // Both traces of the pair have their row, which the trace view's verdict reads.
    expect([...table.rows.keys()]).toEqual(['/job/f02.sor', '/job/east.sor', '/job/west.sor'])
    expect(table.waitingCount).toBe(0)
  })

  it('builds its lines again for a reply, not for each file opened meanwhile', async () => {
    const { files, answerAll } = await openTableWorkspace([f02, east, west], nativePairs)
    const table = useTraceTableStore()
    await answerAll(bidirectionalReply())
    const lines = table.entries
    files.openFiles.add('/job/arriving.sor')
    expect([table.entries, table.waitingCount]).toEqual([lines, 1])
    expect(table.entries).toBe(lines)
  })

  it('sends what changed while one was out once it answers, the latest of it only', async () => {
    const { files, pending, answerAll } = await openTableWorkspace([f02, east])
    const table = useTraceTableStore()
    const settings = useViewSettingsStore()
    files.closeFile('/job/east.sor')
    settings.setLimit('maxNonReflectiveLossDb', 0.2)
    settings.setLimit('maxNonReflectiveLossDb', 0.25)
    settings.setLossThreshold(0.1)
    useBidirectionalStore().setTolerance(25)
    await flushPromises()
    expect(pending).toHaveLength(1)
    await answerAll()
    expect(pending.map((call) => call.args)).toMatchObject([
      { paths: ['/job/f02.sor'], max_non_reflective_loss_db: 0.25, loss_threshold_db: 0.1, tolerance_m: 25 },
    ])
    await answerAll()
    expect([pending.length, table.entries.map(describeEntry)]).toEqual([0, ['f02.sor']])
  })

  it('drops the row of a file closed while its request was out, and asks again once it is back', async () => {
    const { files, pending, answerAll } = await openTableWorkspace([f02, east])
    const table = useTraceTableStore()
    await answerAll()
    useViewSettingsStore().setLossThreshold(0.1)
    await flushPromises()
    files.closeFile('/job/east.sor')
    expect(table.entries.map(describeEntry)).toEqual(['f02.sor'])
    files.openFile('/job/east.sor')
    await flushPromises()
    // The reply still speaks of the file as it was before it was closed.
    pending.splice(0)[0].resolve([traceLine(f02), traceLine({ ...east, pass: false })])
    await flushPromises()
    expect([table.waitingCount, table.entries.map(describeEntry)]).toEqual([1, ['f02.sor']])
    expect(sentPaths(pending)).toEqual([['/job/f02.sor', '/job/east.sor']])
    await answerAll()
    expect(table.allEntries.map((entry) => entry.kind === 'trace' && entry.row.pass)).toEqual([true, true])
  })

  it('keeps the lines it has when a request fails, says why, and asks again on the next change', async () => {
    const { pending, answerAll } = await openTableWorkspace([f02])
    const table = useTraceTableStore()
    await answerAll()
    const settings = useViewSettingsStore()
    settings.setLossThreshold(0.1)
    await flushPromises()
    pending.splice(0)[0].reject('bridge gone')
    await flushPromises()
    expect([table.fetchError, table.entries.length]).toEqual(['bridge gone', 1])
    // Back to what was last answered: asked again all the same, since the failure told nothing.
    settings.setLossThreshold(0.05)
    await flushPromises()
    expect(pending).toHaveLength(1)
    await answerAll()
    expect(table.fetchError).toBe(null)
  })

  it('waits twice as long as a request took after its reply while files are still opening, and not once the last is in', async () => {
    const { files, pending, answerAll } = await openTableWorkspace([f02, east])
    useTraceTableStore()
    await answerAll()
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] })
    try {
      const settings = useViewSettingsStore()
      files.openProgress = { done: 1, total: 3 }
      settings.setLossThreshold(0.1)
      await flushPromises()
      // The request out answers after `tookMs` with a change waiting, which goes `pauseMs` later:
      // twice the time taken, at most a second, so that the table fills in however slow it is.
      for (const [tookMs, pauseMs, threshold] of [
        [150, 300, 0.2],
        [5000, 1000, 0.25],
      ]) {
        vi.advanceTimersByTime(tookMs)
        await answerAll()
        settings.setLossThreshold(threshold)
        await flushPromises()
        vi.advanceTimersByTime(pauseMs - 1)
        await flushPromises()
        expect(pending).toHaveLength(0)
        vi.advanceTimersByTime(1)
        await flushPromises()
        expect(pending.map((call) => call.args.loss_threshold_db)).toEqual([threshold])
      }
      await answerAll()
      settings.setLossThreshold(0.3)
      await flushPromises()
      expect(pending).toHaveLength(0)
      files.openProgress = null
      await flushPromises()
      expect(pending.map((call) => call.args.loss_threshold_db)).toEqual([0.3])
    } finally {
      vi.useRealTimers()
    }
  })
})

describe('the pairs', () => {
  it('carry the analysis of their line, or why it failed', async () => {
    const { answerAll } = await openTableWorkspace([east, west], nativePairs)
    const table = useTraceTableStore()
    await answerAll(bidirectionalReply())
    const [pair] = table.entries
    expect([pair.kind === 'pair' && pair.analysis?.link.pass, table.analysisError(pair)]).toEqual([false, null])
    useBidirectionalStore().setTolerance(25)
    await flushPromises()
    await answerAll()
    expect(table.analysisError(table.entries[0])).toBe('no analysis in this test')
  })

  it('split or made by hand show at once, and every request sends the choices', async () => {
    const { files, pending, answerAll } = await openTableWorkspace([east, f02, west], nativePairs)
    const table = useTraceTableStore()
    await answerAll()
    table.unpair(table.entries[0])
    expect(table.entries.map(describeEntry)).toEqual(['east.sor', 'f02.sor', 'west.sor'])
    await flushPromises()
    expect(pending.map((call) => [call.args.paired, call.args.unpaired])).toEqual([[[], ['/job/east.sor', '/job/west.sor']]])
    await answerAll()
    expect(table.entries.map(describeEntry)).toEqual(['east.sor', 'f02.sor', 'west.sor'])

    table.toggleTicked(table.entries[2])
    expect(table.pairableTicked).toBe(null)
    table.toggleTicked(table.entries[1])
    expect(table.pairableTicked?.map((row) => row.file_name)).toEqual(['f02.sor', 'west.sor'])
    table.pairTicked()
    expect(table.entries.map(describeEntry)).toEqual(['east.sor', 'f02.sor + west.sor'])
    expect(table.pairs).toEqual([{ a: '/job/f02.sor', b: '/job/west.sor', byHand: true }])
    expect(table.selectedEntries.map(describeEntry)).toEqual(['f02.sor + west.sor'])
    await flushPromises()
    expect(pending.map((call) => [call.args.paired, call.args.unpaired])).toEqual([
      [[{ a: '/job/f02.sor', b: '/job/west.sor' }], ['/job/east.sor']],
    ])
    await answerAll(bidirectionalReply())
    expect(table.entries.map(describeEntry)).toEqual(['east.sor', 'f02.sor + west.sor'])

    // A trace closed takes the choices it was in with it, in one request.
    files.closeFile('/job/west.sor')
    await flushPromises()
    await answerAll()
    expect(pending).toEqual([])
    files.closeFile('/job/east.sor')
    await flushPromises()
    expect(pending.map((call) => [call.args.paths, call.args.paired, call.args.unpaired])).toEqual([[['/job/f02.sor'], [], []]])
  })
})

describe('the view', () => {
  it('ticks a pair as a whole, and ticks all the filter shows', async () => {
    const { answerAll } = await openTableWorkspace([east, f02, west], nativePairs)
    const table = useTraceTableStore()
    await answerAll()
    table.setFilter('f02')
    table.setAllTicked(true)
    table.setFilter('')
    expect(table.selectedEntries.map(describeEntry)).toEqual(['f02.sor'])
    table.toggleTicked(table.entries[0])
    expect([...table.ticked]).toEqual(['/job/f02.sor', '/job/east.sor', '/job/west.sor'])
    table.setAllTicked(false)
    expect(table.selectedEntries).toEqual([])
  })

  it('sorts by a column, then the other way', async () => {
    const { answerAll } = await openTableWorkspace([east, f02, west], nativePairs)
    const table = useTraceTableStore()
    await answerAll()
    table.sortBy('length')
    expect(table.entries.map(describeEntry)).toEqual(['f02.sor', 'east.sor + west.sor'])
    table.sortBy('length')
    expect(table.entries.map(entryKey)).toEqual(['/job/east.sor\n/job/west.sor', '/job/f02.sor'])
  })
})
