// Test set-up for the traces table: files opened through the workspace store, and the table's
// two commands held until the test answers them, `get_trace_table` from a table of rows by path.
// Test files using it mock the bridge: vi.mock('../bridge', () => ({ invoke: vi.fn(), errorText: String })).
import { flushPromises } from '@vue/test-utils'
import { vi } from 'vitest'
import { invoke } from '../bridge'
import type { BidirectionalResult } from '../rules/bidirectional'
import type { GraphPoint } from '../rules/recordFixtures'
import type { TraceTableRow } from '../rules/traceTable'
import { openWorkspace } from './testWorkspace'

/** A command of the table sent to the native side, answered when the test says so. */
export interface PendingTableCall {
  cmd: 'get_trace_table' | 'analyse_bidirectional'
  args: Record<string, unknown>
  resolve(value: unknown): void
  reject(error: unknown): void
}

export interface TableWorkspace {
  files: Awaited<ReturnType<typeof openWorkspace>>
  /** Commands sent and not answered yet, oldest first. */
  pending: PendingTableCall[]
  /** Answers every pending call: rows from the table, every pair with `analysis`; then settles. */
  answerAll(analysis?: BidirectionalResult): Promise<void>
  /** Answers calls as they come until every file is open and nothing waits for an answer. */
  settle(analysis?: BidirectionalResult): Promise<void>
}

export async function openTableWorkspace(rows: readonly TraceTableRow[]): Promise<TableWorkspace> {
  // Each with a trace, so that the files open in turn to the last.
  const files = await openWorkspace(Object.fromEntries(rows.map((row) => [row.path, { graph: [[0, 0]] as GraphPoint[] }])))
  const fixtures = vi.mocked(invoke).getMockImplementation()!
  const byPath = new Map(rows.map((row) => [row.path, row]))
  const pending: PendingTableCall[] = []
  vi.mocked(invoke).mockImplementation((cmd: string, args: Record<string, unknown>) => {
    if (cmd !== 'get_trace_table' && cmd !== 'analyse_bidirectional') return fixtures(cmd, args)
    return new Promise((resolve, reject) => pending.push({ cmd, args, resolve, reject }))
  })
  async function answerAll(analysis?: BidirectionalResult): Promise<void> {
    for (const call of pending.splice(0)) {
      if (call.cmd === 'get_trace_table') call.resolve((call.args.paths as string[]).map((path) => byPath.get(path)))
      else if (analysis !== undefined) call.resolve(analysis)
      else call.reject('no analysis in this test')
    }
    await flushPromises()
  }
  async function settle(analysis?: BidirectionalResult): Promise<void> {
    // The files open a few at a time, each over several turns of the event loop.
    for (let turn = 0; turn < 1000; turn++) {
      if (pending.length === 0 && files.openFiles.size === rows.length && turn > 0) return
      await answerAll(analysis)
      await new Promise((resolve) => setTimeout(resolve, 0))
    }
    throw new Error('the table did not settle')
  }
  return { files, pending, answerAll, settle }
}
