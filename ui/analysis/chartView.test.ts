import { beforeEach, describe, expect, it, vi } from 'vitest'
import { fibreEndMetres } from '../rules/bidirectional'
import { useBidirectionalStore } from '../store/bidirectional'
import { openWorkspace, sorRecord } from '../store/testWorkspace'
import { currentChartView } from './chartView'

vi.mock('../bridge', () => ({ invoke: vi.fn(), errorText: String }))

const east = '/fibre/east.sor'
const west = '/fibre/west.sor'
const graph = (levels: number[]) => levels.map((level, i): [number, number] => [i * 500, level])

async function openPair() {
  const files = await openWorkspace({
    [east]: { record: sorRecord({ events: [{ at: 700 }], end: { at: 1500 } }), graph: graph([20, 19, 18, 17]) },
    [west]: { record: sorRecord({ end: { at: 1400 } }), graph: graph([21, 20, 19]) },
  })
  files.toggleCompare(east)
  files.toggleCompare(west)
  return files
}

describe('the chart while both directions are shown', () => {
  beforeEach(() => {
    vi.spyOn(console, 'error').mockImplementation(() => {})
  })

  it('draws A as it is with its events and B mirrored by its own fibre end', async () => {
    const files = await openPair()
    const bidirectional = useBidirectionalStore()
    bidirectional.open()
    const view = currentChartView()

    const endWest = fibreEndMetres(files.files.get(west))!
    expect(view.traces.map(({ firstDistance, step, isCurrent }) => ({ firstDistance, step, isCurrent }))).toEqual([
      { firstDistance: 0, step: 500, isCurrent: true },
      { firstDistance: endWest, step: -500, isCurrent: false },
    ])
    expect([...view.traces[1].levels]).toEqual([21, 20, 19])
    expect(view.comparing).toBe(false)
    expect(view.events.map((event) => event.number)).toEqual([1, 2])

    bidirectional.swap()
    expect(currentChartView().traces.map(({ firstDistance }) => firstDistance)).toEqual([
      0,
      fibreEndMetres(files.files.get(east))!,
    ])
  })

  it('is the plain comparison while the view is closed', async () => {
    await openPair()
    const view = currentChartView()
    expect(view.comparing).toBe(true)
    expect(view.traces.map(({ firstDistance, step }) => [firstDistance, step])).toEqual([
      [0, 500],
      [0, 500],
    ])
  })
})
