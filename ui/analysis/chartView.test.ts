import { beforeEach, describe, expect, it, vi } from 'vitest'
import { fibreEndMetres } from '../rules/bidirectional'
import { useBidirectionalStore } from '../store/bidirectional'
import { openWorkspace, sorRecord } from '../store/testWorkspace'
import type { ChartTrace } from './chart'
import { currentChartView } from './chartView'

vi.mock('../bridge', () => ({ invoke: vi.fn(), errorText: String }))

const east = '/fibre/east.sor'
const west = '/fibre/west.sor'
const graph = (levels: number[]) => levels.map((level, i): [number, number] => [i * 500, level])

async function openPair() {
  const files = await openWorkspace({
    [east]: { record: sorRecord({ events: [{ at: 700 }], end: { at: 1500 } }), graph: graph([20, 19, 18, 17, 16]) },
    [west]: { record: sorRecord({ end: { at: 1400 } }), graph: graph([21, 20, 19, 18]) },
  })
  files.toggleCompare(east)
  files.toggleCompare(west)
  return files
}

describe('the chart while both directions are shown', () => {
  beforeEach(() => {
    vi.spyOn(console, 'error').mockImplementation(() => {})
  })

  it('draws A as it is with its events and B mirrored by its own fibre end, both over the fibre alone', async () => {
    const files = await openPair()
    const bidirectional = useBidirectionalStore()
    bidirectional.open()
    const view = currentChartView()

    const drawn = (trace: ChartTrace) => {
      const { label, firstDistance, step, isCurrent, levels } = trace
      return { label, firstDistance, step, isCurrent, levels: [...levels] }
    }
    // A ends at 1500 m: its sample at 2000 m is past the fibre. B's last sample, 500 m past its own
    // end, would lie at -100 m.
    const endWest = fibreEndMetres(files.files.get(west))!
    expect(view.traces.map(drawn)).toEqual([
      { label: 'A → B: east.sor', firstDistance: 0, step: 500, isCurrent: true, levels: [20, 19, 18, 17] },
      { label: 'B → A: west.sor', firstDistance: endWest, step: -500, isCurrent: false, levels: [21, 20, 19] },
    ])
    expect(view.comparing).toBe(false)
    expect(view.events.map((event) => event.number)).toEqual([1, 2])

    // West ends at 1400 m: its sample at 1500 m goes, and so does east's start, mirrored to 1500 m.
    bidirectional.swap()
    expect(currentChartView().traces.map(drawn)).toEqual([
      { label: 'A → B: west.sor', firstDistance: 0, step: 500, isCurrent: true, levels: [21, 20, 19] },
      { label: 'B → A: east.sor', firstDistance: fibreEndMetres(files.files.get(east))! - 500, step: -500, isCurrent: false, levels: [19, 18, 17] },
    ])
  })

  it('is the plain comparison while the view is closed', async () => {
    await openPair()
    const view = currentChartView()
    expect(view.comparing).toBe(true)
    expect(view.traces.map(({ label, firstDistance, step, levels }) => [label, firstDistance, step, levels.length])).toEqual([
      ['1550nm', 0, 500, 5],
      ['1550nm', 0, 500, 4],
    ])
  })
})
