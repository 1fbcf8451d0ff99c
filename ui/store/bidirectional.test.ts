import { flushPromises } from '@vue/test-utils'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { invoke } from '../bridge'
import { generalParameters, sorRecord as plainSorRecord } from '../rules/recordFixtures'
import { bidirectionalReply } from '../rules/bidirectionalFixtures'
import type { BidirectionalResult } from '../rules/bidirectional'
import { useBidirectionalStore } from './bidirectional'
import { useViewSettingsStore } from './viewSettings'
import { openWorkspace } from './testWorkspace'

vi.mock('../bridge', () => ({ invoke: vi.fn(), errorText: String }))

function atWavelength(nm: number) {
  return { record: plainSorRecord({ general_parameters: generalParameters({ nominal_wavelength: nm }) }) }
}

interface PendingAnalysis {
  args: Record<string, unknown>
  answer(result: BidirectionalResult): void
  fail(text: string): void
}

// Every analyse_bidirectional call waits until the test answers it; the other commands answer
// from the workspace fixtures.
let analyses: PendingAnalysis[] = []

async function workspace(ticked: string[], wavelengths: Record<string, number>) {
  const files = await openWorkspace(Object.fromEntries(Object.entries(wavelengths).map(([path, nm]) => [path, atWavelength(nm)])))
  const fixtures = vi.mocked(invoke).getMockImplementation()!
  vi.mocked(invoke).mockImplementation((cmd: string, args: Record<string, unknown>) => {
    if (cmd !== 'analyse_bidirectional') return fixtures(cmd, args)
    return new Promise((resolve, reject) => {
      analyses.push({ args, answer: resolve, fail: reject })
    })
  })
  for (const path of ticked) files.toggleCompare(path)
  return { files, bidirectional: useBidirectionalStore() }
}

beforeEach(() => {
  analyses = []
})

const east = '/f/east.sor'
const west = '/f/west.sor'
const other = '/f/other.sor'

describe('when both directions are offered', () => {
  it.each([
    { name: 'two traces of one wavelength', ticked: [east, west], offered: true },
    { name: 'one trace', ticked: [east], offered: false },
    { name: 'two traces of different wavelengths', ticked: [east, other], offered: false },
    { name: 'three traces', ticked: [east, west, '/f/third.sor'], offered: false },
  ])('$name', async ({ ticked, offered }) => {
    const { bidirectional } = await workspace(ticked, { [east]: 1550, [west]: 1550, [other]: 1310, '/f/third.sor': 1550 })
    expect(bidirectional.isOffered).toBe(offered)
  })
})

describe('the analysis', () => {
  async function shown() {
    const opened = await workspace([east, west], { [east]: 1550, [west]: 1550 })
    opened.bidirectional.open()
    await flushPromises()
    return opened
  }

  it('takes the first ticked trace as A, the default limits and the analysis tolerance', async () => {
    const { bidirectional } = await shown()
    expect(analyses.map((call) => call.args)).toEqual([
      {
        path_a: east,
        path_b: west,
        launch_cord_m: 0,
        receive_cord_m: 0,
        max_non_reflective_loss_db: 0.3,
        max_reflective_loss_db: 0.75,
        max_reflectance_db: -35,
        max_link_loss_db: null,
        max_attenuation_db_per_km: null,
      },
    ])
    expect(bidirectional.analysis).toBeNull()
    analyses[0].answer(bidirectionalReply())
    await flushPromises()
    expect(bidirectional.analysis).toEqual({ pathA: east, pathB: west, result: bidirectionalReply() })
  })

  it('asks again with A and B reversed on a swap', async () => {
    const { bidirectional } = await shown()
    bidirectional.swap()
    await flushPromises()
    expect(analyses.map((call) => [call.args.path_a, call.args.path_b])).toEqual([
      [east, west],
      [west, east],
    ])
    expect(bidirectional.pair).toEqual({ pathA: west, pathB: east })
  })

  it('drops a late reply for the pair before a swap', async () => {
    const { bidirectional } = await shown()
    bidirectional.swap()
    await flushPromises()
    const swappedReply = { ...bidirectionalReply(), tolerance_m: 99 }
    analyses[1].answer(swappedReply)
    analyses[0].answer(bidirectionalReply())
    await flushPromises()
    expect(bidirectional.analysis).toEqual({ pathA: west, pathB: east, result: swappedReply })
  })

  it('asks again with changed limits and tolerance, and resets both', async () => {
    const { bidirectional } = await shown()
    const viewSettings = useViewSettingsStore()
    viewSettings.setLimit('maxReflectanceDb', -40)
    await flushPromises()
    bidirectional.setTolerance(25)
    await flushPromises()
    viewSettings.resetLimits()
    bidirectional.resetTolerance()
    await flushPromises()
    expect(analyses.slice(1).map((call) => [call.args.max_reflectance_db, call.args.tolerance_m])).toEqual([
      [-40, undefined],
      [-40, 25],
      [-35, undefined],
    ])
  })

  it('shows the command error text and no figures', async () => {
    const { bidirectional } = await shown()
    analyses[0].fail('Trace has no key events: /f/west.sor')
    await flushPromises()
    expect([bidirectional.error, bidirectional.analysis]).toEqual(['Trace has no key events: /f/west.sor', null])
  })

  it('closes and forgets the swap when a trace is unticked, and stays closed when it is ticked again', async () => {
    const { files, bidirectional } = await shown()
    bidirectional.swap()
    await flushPromises()
    analyses[0].answer(bidirectionalReply())
    files.toggleCompare(west)
    await flushPromises()
    analyses[1].answer(bidirectionalReply())
    await flushPromises()
    expect([bidirectional.isShown, bidirectional.analysis]).toEqual([false, null])
    files.toggleCompare(west)
    await flushPromises()
    expect([bidirectional.isOffered, bidirectional.isShown, bidirectional.pair]).toEqual([true, false, { pathA: east, pathB: west }])
    expect(analyses).toHaveLength(2)
  })
})
