import { flushPromises } from '@vue/test-utils'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { bidirectionalReply } from '../rules/bidirectionalFixtures'
import { entryKey, type TableEntry } from '../rules/traceTable'
import { tableRow } from '../rules/traceTableFixtures'
import { useBidirectionalStore } from './bidirectional'
import { openTableWorkspace, type PendingTableCall } from './testTraceTable'
import { useTraceTableStore } from './traceTable'
import { useViewSettingsStore } from './viewSettings'

vi.mock('../bridge', () => ({ invoke: vi.fn(), errorText: String }))

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

// F01 shot from both ends, and a single trace of F02.
const east = tableRow('/job/east.sor', { fibre_id: 'F01', location_a: 'CO', location_b: 'CAB' })
const west = tableRow('/job/west.sor', { fibre_id: 'F01', location_a: 'CAB', location_b: 'CO' })
const f02 = tableRow('/job/f02.sor', { fibre_id: 'F02', fibre_length_m: 5000 })

function describeEntry(entry: TableEntry): string {
  return entry.kind === 'trace' ? entry.row.file_name : `${entry.a.file_name} + ${entry.b.file_name}`
}

function calls(pending: PendingTableCall[], cmd: PendingTableCall['cmd']): Record<string, unknown>[] {
  return pending.filter((call) => call.cmd === cmd).map((call) => call.args)
}

describe('the rows', () => {
  it('are asked for the open files with the limits and thresholds, and listed in their order', async () => {
    const { pending, answerAll } = await openTableWorkspace([f02, east])
    const table = useTraceTableStore()
    expect(calls(pending, 'get_trace_table')).toEqual([
      {
        paths: ['/job/f02.sor', '/job/east.sor'],
        max_non_reflective_loss_db: 0.3,
        max_reflective_loss_db: 0.75,
        max_reflectance_db: -35,
        launch_cord_m: 0,
        receive_cord_m: 0,
        max_link_loss_db: null,
        max_attenuation_db_per_km: null,
        loss_threshold_db: 0.05,
        reflectance_threshold_db: -65,
      },
    ])
    expect(table.waitingCount).toBe(2)
    await answerAll()
    expect(table.entries.map(describeEntry)).toEqual(['f02.sor', 'east.sor'])
    expect(table.waitingCount).toBe(0)
  })

  it('of a file opened later are asked for alone, and a closed file leaves, even with its reply in flight', async () => {
    const { files, pending, answerAll } = await openTableWorkspace([f02, east])
    const table = useTraceTableStore()
    await answerAll()
    files.closeFile('/job/f02.sor')
    files.openFile('/job/f02.sor')
    await flushPromises()
    expect(calls(pending, 'get_trace_table').map((args) => args.paths)).toEqual([['/job/f02.sor']])
    files.closeFile('/job/f02.sor')
    await answerAll()
    expect(table.entries.map(describeEntry)).toEqual(['east.sor'])
  })

  it('are asked for again when a limit or a threshold changes, and an earlier reply is dropped', async () => {
    const { pending, answerAll } = await openTableWorkspace([f02])
    const table = useTraceTableStore()
    const first = pending.splice(0)
    useViewSettingsStore().setLimit('maxNonReflectiveLossDb', 0.2)
    useViewSettingsStore().setLossThreshold(0.1)
    await flushPromises()
    expect(calls(pending, 'get_trace_table')).toMatchObject([{ max_non_reflective_loss_db: 0.2, loss_threshold_db: 0.1 }])
    await answerAll()
    first[0].resolve([{ ...f02, pass: false }])
    await flushPromises()
    expect(table.entries.map((entry) => entry.kind === 'trace' && entry.row.pass)).toEqual([true])
  })

  it('keep a failed request for the next change and say why', async () => {
    const { files, pending, answerAll } = await openTableWorkspace([f02, east])
    const table = useTraceTableStore()
    pending.splice(0)[0].reject('bridge gone')
    await flushPromises()
    expect(table.fetchError).toBe('bridge gone')
    files.closeFile('/job/east.sor')
    await flushPromises()
    expect(calls(pending, 'get_trace_table').map((args) => args.paths)).toEqual([['/job/f02.sor']])
    await answerAll()
    expect([table.fetchError, table.entries.length]).toEqual([null, 1])
  })
})

describe('the pairs', () => {
  it('are one entry, analysed with the limits and tolerance of both directions', async () => {
    const { pending, answerAll } = await openTableWorkspace([east, f02, west])
    const table = useTraceTableStore()
    await answerAll()
    expect(calls(pending, 'analyse_bidirectional')).toEqual([
      {
        path_a: '/job/east.sor',
        path_b: '/job/west.sor',
        max_non_reflective_loss_db: 0.3,
        max_reflective_loss_db: 0.75,
        max_reflectance_db: -35,
        launch_cord_m: 0,
        receive_cord_m: 0,
        max_link_loss_db: null,
        max_attenuation_db_per_km: null,
      },
    ])
    expect(table.entries.map(describeEntry)).toEqual(['east.sor + west.sor', 'f02.sor'])
    await answerAll(bidirectionalReply())
    const [pair] = table.entries
    expect(pair.kind === 'pair' && pair.analysis?.link.pass).toBe(false)
  })

  it('are analysed again when the limits change, and a reply for limits since left is dropped', async () => {
    const { pending, answerAll } = await openTableWorkspace([east, west])
    const table = useTraceTableStore()
    await answerAll()
    const before = pending.splice(0)
    useBidirectionalStore().setTolerance(25)
    await flushPromises()
    expect(calls(pending, 'analyse_bidirectional')).toMatchObject([{ tolerance_m: 25 }])
    before[0].resolve(bidirectionalReply())
    await flushPromises()
    expect(table.entries[0].kind === 'pair' && table.entries[0].analysis).toBe(null)
  })

  it('show an analysis that failed as the entry error', async () => {
    const { answerAll } = await openTableWorkspace([east, west])
    const table = useTraceTableStore()
    await answerAll()
    await answerAll()
    expect(table.analysisError(table.entries[0])).toBe('no analysis in this test')
  })

  it('split by hand stay single, and two ticked traces pair by hand', async () => {
    const { answerAll } = await openTableWorkspace([east, f02, west])
    const table = useTraceTableStore()
    await answerAll()
    table.unpair(table.entries[0])
    expect(table.entries.map(describeEntry)).toEqual(['east.sor', 'f02.sor', 'west.sor'])

    table.toggleTicked(table.entries[2])
    expect(table.pairableTicked).toBe(null)
    table.toggleTicked(table.entries[1])
    expect(table.pairableTicked?.map((row) => row.file_name)).toEqual(['f02.sor', 'west.sor'])
    table.pairTicked()
    await answerAll(bidirectionalReply())
    expect(table.entries.map(describeEntry)).toEqual(['east.sor', 'f02.sor + west.sor'])
    expect(table.pairs).toEqual([{ a: '/job/f02.sor', b: '/job/west.sor', byHand: true }])
    expect(table.selectedEntries.map(describeEntry)).toEqual(['f02.sor + west.sor'])
  })
})

describe('the view', () => {
  it('ticks a pair as a whole, and ticks all the filter shows', async () => {
    const { answerAll } = await openTableWorkspace([east, f02, west])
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
    const { answerAll } = await openTableWorkspace([east, f02, west])
    const table = useTraceTableStore()
    await answerAll()
    table.sortBy('length')
    expect(table.entries.map(describeEntry)).toEqual(['f02.sor', 'east.sor + west.sor'])
    table.sortBy('length')
    expect(table.entries.map(entryKey)).toEqual(['/job/east.sor\n/job/west.sor', '/job/f02.sor'])
  })
})
