// Test set-up for the "Both directions" view: two traces of one wavelength opened through the
// workspace store and ticked, the view opened, and `analyse_bidirectional` answered with the
// given reply or failing with the given text.
// Test files using it mock the bridge: vi.mock('../bridge', () => ({ invoke: vi.fn(), errorText: String })).
import { flushPromises } from '@vue/test-utils'
import { vi } from 'vitest'
import { invoke } from '../bridge'
import type { BidirectionalResult } from '../rules/bidirectional'
import { useBidirectionalStore } from './bidirectional'
import { openWorkspace, sorRecord } from './testWorkspace'

export const pathA = '/fibre/east.sor'
export const pathB = '/fibre/west.sor'

export async function openBothDirections(answer: BidirectionalResult | { error: string }) {
  const files = await openWorkspace({ [pathA]: { record: sorRecord() }, [pathB]: { record: sorRecord() } })
  const fixtures = vi.mocked(invoke).getMockImplementation()!
  vi.mocked(invoke).mockImplementation(async (cmd: string, args: Record<string, unknown>) => {
    if (cmd !== 'analyse_bidirectional') return fixtures(cmd, args)
    if ('error' in answer) throw answer.error
    return answer
  })
  files.toggleCompare(pathA)
  files.toggleCompare(pathB)
  const bidirectional = useBidirectionalStore()
  bidirectional.open()
  await flushPromises()
  return { files, bidirectional }
}
