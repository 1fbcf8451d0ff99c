// Test set-up for the traces table: files opened through the workspace store, and each
// `get_trace_table` held until the test answers it, with lines as the native side lists them:
// the rows by path, and the pairs the test says the native side makes, which hand pairings
// override as they do there.
// Test files using it mock the bridge: vi.mock('../bridge', () => ({ invoke: vi.fn(), errorText: String })).
import { flushPromises } from '@vue/test-utils'
import { vi } from 'vitest'
import { invoke } from '../bridge'
import type { BidirectionalResult } from '../rules/bidirectional'
import type { GraphPoint } from '../rules/recordFixtures'
import type { TraceTableLine, TracePair, TraceTableRow } from '../rules/traceTable'
import { pairLine, traceLine } from '../rules/traceTableFixtures'
import { openWorkspace } from './testWorkspace'

/** A request for the table sent to the native side, answered when the test says so. */
export interface PendingTableCall {
  args: Record<string, unknown>
  resolve(value: unknown): void
  reject(error: unknown): void
}

export interface TableWorkspace {
  files: Awaited<ReturnType<typeof openWorkspace>>
  /** Requests sent and not answered yet, oldest first. */
  pending: PendingTableCall[]
  /** Answers every pending request with its lines, every pair with `analysis` or none; then settles. */
  answerAll(analysis?: BidirectionalResult): Promise<void>
  /** Answers requests as they come until every file is open and nothing waits for an answer. */
  settle(analysis?: BidirectionalResult): Promise<void>
}

/** Opens the rows' files; the native side pairs each of `nativePairs` (A first) whose traces are free. */
export async function openTableWorkspace(
  rows: readonly TraceTableRow[],
  nativePairs: readonly (readonly [TraceTableRow, TraceTableRow])[] = [],
): Promise<TableWorkspace> {
  // Each with a trace, so that the files open in turn to the last.
  const files = await openWorkspace(Object.fromEntries(rows.map((row) => [row.path, { graph: [[0, 0]] as GraphPoint[] }])))
  const fixtures = vi.mocked(invoke).getMockImplementation()!
  const byPath = new Map(rows.map((row) => [row.path, row]))
  const pending: PendingTableCall[] = []
  vi.mocked(invoke).mockImplementation((cmd: string, args: Record<string, unknown>) => {
    if (cmd !== 'get_trace_table') return fixtures(cmd, args)
    return new Promise((resolve, reject) => pending.push({ args, resolve, reject }))
  })

  function linesFor(args: Record<string, unknown>, analysis?: BidirectionalResult): TraceTableLine[] {
    const paths = args.paths as string[]
    const asked = new Set(paths)
    const unpaired = new Set((args.unpaired ?? []) as string[])
    const partners = new Map<string, TracePair>()
    for (const { a, b } of (args.paired ?? []) as { a: string; b: string }[]) {
      const pair = { a, b, byHand: true }
      partners.set(a, pair).set(b, pair)
    }
    for (const [a, b] of nativePairs) {
      const free = [a.path, b.path].every((path) => asked.has(path) && !unpaired.has(path) && !partners.has(path))
      const pair = { a: a.path, b: b.path, byHand: false }
      if (free) partners.set(a.path, pair).set(b.path, pair)
    }
    const answer = analysis ?? { error: 'no analysis in this test' }
    return paths.flatMap((path) => {
      const pair = partners.get(path)
      if (pair === undefined) return [traceLine(byPath.get(path)!)]
      return pair.a === path ? [pairLine(byPath.get(pair.a)!, byPath.get(pair.b)!, answer, pair.byHand)] : []
    })
  }
  async function answerAll(analysis?: BidirectionalResult): Promise<void> {
    for (const call of pending.splice(0)) call.resolve(linesFor(call.args, analysis))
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
