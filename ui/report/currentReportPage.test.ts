import { describe, expect, it, vi } from 'vitest'
import { invoke } from '../bridge'
import { bidirectionalReply } from '../rules/bidirectionalFixtures'
import { openBothDirections, pathA, pathB } from '../store/testBidirectional'
import { currentReportInput } from './currentReportPage'

vi.mock('../bridge', () => ({ invoke: vi.fn(), errorText: String, saveDialog: vi.fn() }))

async function opened() {
  const view = await openBothDirections(bidirectionalReply())
  const answers = vi.mocked(invoke).getMockImplementation()!
  vi.mocked(invoke).mockImplementation(async (cmd: string, args: Record<string, unknown>) => (cmd === 'get_trace_table' ? [] : answers(cmd, args)))
  return view
}

describe('currentReportInput', () => {
  // While both directions are shown, the report is the pair's page: A's, with B beside it.
  it.each([
    { name: 'A is current', current: pathA },
    { name: 'B is current', current: pathB },
  ])("is the shown pair's page whichever of the two is current ($name)", async ({ current }) => {
    const { files, bidirectional } = await opened()
    files.setCurrentFile(current)
    const input = currentReportInput()!
    expect(input.trace.path).toBe(pathA)
    expect(input.pair?.b.path).toBe(pathB)
    expect(input.pair?.analysis).toBe(bidirectional.analysis?.result)
  })

  it('is the current trace alone once the view is closed', async () => {
    const { files, bidirectional } = await opened()
    files.setCurrentFile(pathB)
    bidirectional.close()
    const input = currentReportInput()!
    expect([input.trace.path, input.pair]).toEqual([pathB, null])
  })

  it("is nothing while the current file's record has not arrived", async () => {
    const { files } = await opened()
    files.setCurrentFile('/fibre/north.sor')
    expect(currentReportInput()).toBeNull()
  })
})
