import { describe, expect, it, vi } from 'vitest'
import { mountedChart } from './mountedChart'
import { resettingAnalysisView } from './testView'
import { nextInteractionMode, type InteractionMode, type PlacingMode } from './viewState'
import { straightTrace } from '../rules/recordFixtures'
import { openWorkspace, savedAnnotations } from '../store/testWorkspace'
import { useAnnotationsStore } from '../store/annotations'

vi.mock('../bridge', () => ({ invoke: vi.fn() }))

const view = resettingAnalysisView()

async function currentFile(markers = [] as { distance_m: number; tag: string; note: string; created_at: number }[]) {
  const files = await openWorkspace({
    'a.sor': { graph: straightTrace(5000, 0, 0.3), markers },
    'b.sor': { graph: straightTrace(5000, 0, 0.3) },
  })
  files.setCurrentFile('a.sor')
  return files
}

describe('interaction modes', () => {
  it.each<{ from: InteractionMode; pressed: PlacingMode; to: InteractionMode }>([
    { from: 'none', pressed: 'cursor', to: 'cursor' },
    { from: 'none', pressed: 'marker', to: 'marker' },
    { from: 'cursor', pressed: 'cursor', to: 'none' },
    { from: 'cursor', pressed: 'marker', to: 'marker' },
    { from: 'marker', pressed: 'marker', to: 'none' },
    { from: 'marker', pressed: 'cursor', to: 'cursor' },
  ])('$from + $pressed button → $to', ({ from, pressed, to }) => {
    expect(nextInteractionMode(from, pressed)).toBe(to)
  })

  it.each<PlacingMode>(['cursor', 'marker'])('leaving marker mode by the %s button discards the pending marker', (pressed) => {
    view().interactionMode = 'marker'
    view().pendingMarker = { distance_m: 10, tag: 'typed', note: '' }
    view().toggleInteractionMode(pressed)
    expect(view().pendingMarker).toBeNull()
  })

  it('drops marker mode but keeps cursor mode when the current file changes', () => {
    view().interactionMode = 'marker'
    view().pendingMarker = { distance_m: 10, tag: '', note: '' }
    view().currentFileChanged()
    expect([view().interactionMode, view().pendingMarker]).toEqual(['none', null])
    view().interactionMode = 'cursor'
    view().currentFileChanged()
    expect(view().interactionMode).toBe('cursor')
  })
})

describe('handleChartDistance', () => {
  it('adds a cursor per click in cursor mode and saves it', async () => {
    await currentFile()
    view().toggleInteractionMode('cursor')
    view().handleChartDistance(1200)
    view().handleChartDistance(300)
    expect(useAnnotationsStore().currentCursors).toEqual([
      { label: 'A', distance_m: 1200 },
      { label: 'B', distance_m: 300 },
    ])
    expect(savedAnnotations('a.sor')?.cursors).toHaveLength(2)
    expect(view().interactionMode).toBe('cursor')
  })

  it('opens a pending marker, and a second click moves it and empties its fields', async () => {
    await currentFile()
    view().toggleInteractionMode('marker')
    view().handleChartDistance(1200)
    view().pendingMarker!.tag = 'typed'
    view().handleChartDistance(800)
    expect(view().pendingMarker).toEqual({ distance_m: 800, tag: '', note: '' })
  })

  it.each<InteractionMode>(['none', 'cursor', 'marker'])('places nothing without a current file (%s)', async (mode) => {
    await openWorkspace({ 'a.sor': { graph: [] } })
    view().interactionMode = mode
    view().handleChartDistance(100)
    expect([useAnnotationsStore().cursors.get('a.sor'), view().pendingMarker]).toEqual([[], null])
  })
})

describe('saving and cancelling a marker', () => {
  const existing = [
    { distance_m: 1000, tag: 'one', note: '', created_at: 1 },
    { distance_m: 5000, tag: 'five', note: '', created_at: 2 },
  ]

  it('stores the marker in distance order, in seconds, and leaves marker mode', async () => {
    await currentFile(existing)
    view().toggleInteractionMode('marker')
    view().handleChartDistance(3000)
    view().pendingMarker!.note = 'closure'
    view().saveMarker(1_700_000_123_456)
    expect(useAnnotationsStore().currentMarkers.map((marker) => marker.tag)).toEqual(['one', 'marker', 'five'])
    expect(useAnnotationsStore().currentMarkers[1]).toEqual({ distance_m: 3000, tag: 'marker', note: 'closure', created_at: 1_700_000_123 })
    expect(savedAnnotations('a.sor')?.markers).toHaveLength(3)
    expect([view().interactionMode, view().pendingMarker]).toEqual(['none', null])
  })

  it('stores nothing on cancel', async () => {
    await currentFile(existing)
    view().toggleInteractionMode('marker')
    view().handleChartDistance(3000)
    view().cancelMarker()
    expect(useAnnotationsStore().currentMarkers).toHaveLength(2)
    expect([view().interactionMode, view().pendingMarker]).toEqual(['none', null])
  })
})

describe('onChartClick', () => {
  function mountChart(x: number) {
    const root = document.createElement('div')
    root.getBoundingClientRect = () => ({ left: 0, top: 0 }) as DOMRect
    const chart = { getDom: () => root, convertFromPixel: () => [x, 0] }
    mountedChart.value = { chart, dispatchAction: vi.fn() }
  }
  const click = { clientX: 5, clientY: 5 } as MouseEvent

  it.each([
    { name: 'cursor mode places at the converted distance', mode: 'cursor', x: 250, cursors: [250] },
    { name: 'a negative distance places nothing', mode: 'cursor', x: -3, cursors: [] },
    { name: 'mode none leaves the click to the chart', mode: 'none', x: 250, cursors: [] },
  ] as const)('$name', async ({ mode, x, cursors }) => {
    await currentFile()
    mountChart(x)
    view().interactionMode = mode
    view().onChartClick(click)
    expect(useAnnotationsStore().currentCursors.map((cursor) => cursor.distance_m)).toEqual(cursors)
  })

  it('does nothing before the chart exists', async () => {
    await currentFile()
    view().interactionMode = 'cursor'
    view().onChartClick(click)
    expect(useAnnotationsStore().currentCursors).toEqual([])
  })
})

describe('fitTraces', () => {
  it('restores the full zoom and ignores a failing chart', () => {
    const dispatchAction = vi.fn()
    mountedChart.value = { dispatchAction }
    view().fitTraces()
    expect(dispatchAction).toHaveBeenCalledWith({ type: 'restore' })
    mountedChart.value = { dispatchAction: () => { throw new Error('disposed') } }
    expect(() => view().fitTraces()).not.toThrow()
    mountedChart.value = null
    expect(() => view().fitTraces()).not.toThrow()
  })
})
