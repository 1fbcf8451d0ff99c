// The analysis view's components over a filled store: the texts they show and the store
// actions their controls call.
import { flushPromises, mount } from '@vue/test-utils'
import { describe, expect, it, vi } from 'vitest'
import { defineComponent, h } from 'vue'
import AnalysisToolbar from './AnalysisToolbar.vue'
import CompareTable from './CompareTable.vue'
import CursorCard from './CursorCard.vue'
import EventTable from './EventTable.vue'
import MarkerForm from './MarkerForm.vue'
import MarkerList from './MarkerList.vue'
import TraceChart from './TraceChart.vue'
import { straightTrace } from '../rules/recordFixtures'
import { openWorkspace, savedAnnotations, sorRecord } from '../store/testWorkspace'
import { resettingAnalysisView } from './testView'
import { useAnnotationsStore } from '../store/annotations'
import { useViewSettingsStore } from '../store/viewSettings'
import { tableRow, traceLine } from '../rules/traceTableFixtures'
import { invoke } from '../bridge'

vi.mock('../bridge', () => ({ invoke: vi.fn() }))

const view = resettingAnalysisView()

function cellTexts(wrapper: ReturnType<typeof mount>, selector: string): string[][] {
  return wrapper.findAll(`${selector} tbody tr`).map((row) => row.findAll('td').map((cell) => cell.text()))
}

// Falls 2.5 dB over 10 km from -1 dB.
const falling = straightTrace(10000, -1, 0.25)

describe('CursorCard', () => {
  async function withCursors(cursors: { label: string; distance_m: number }[]) {
    const files = await openWorkspace({ '/data/span.sor': { graph: falling, cursors } })
    files.setCurrentFile('/data/span.sor')
    return files
  }

  it('is absent without cursors', async () => {
    await withCursors([])
    expect(mount(CursorCard).find('.cursor-card').exists()).toBe(false)
  })

  it('tables cursors by distance and the sections between them', async () => {
    await withCursors([
      { label: 'A', distance_m: 10000 },
      { label: 'B', distance_m: 0 },
    ])
    const wrapper = mount(CursorCard)
    expect(wrapper.find('.cursor-table thead').text()).toContain('(span.sor)')
    expect(cellTexts(wrapper, '.cursor-table')).toEqual([
      ['B', '0.00 m', '-1.00', '✕'],
      ['A', '10,000.00 m', '-3.50', '✕'],
    ])
    expect(wrapper.find('.section-caption').text()).toBe('Section measurements (adjacent pairs)')
    expect(cellTexts(wrapper, '.section-table')).toEqual([['B → A', '10,000.00 m', '-2.50 dB / 0.250 dB/km']])
  })

  it.each([
    { unit: 'mi', length: '0.9321 mi', slope: '0.402 dB/mi' },
    { unit: 'ft', length: '4,921.3 ft', slope: '0.402 dB/mi' },
    { unit: 'km', length: '1.5000 km', slope: '0.250 dB/km' },
  ] as const)('writes a 1500 m section in $unit', async ({ unit, length, slope }) => {
    await withCursors([
      { label: 'A', distance_m: 1000 },
      { label: 'B', distance_m: 2500 },
    ])
    useViewSettingsStore().setDistanceUnit(unit)
    const [[, shownLength, figures]] = cellTexts(mount(CursorCard), '.section-table')
    expect(shownLength).toBe(length)
    expect(figures).toBe(`-0.38 dB / ${slope}`)
  })

  it('removes the cursor of the pressed row by its label', async () => {
    await withCursors([
      { label: 'A', distance_m: 5000 },
      { label: 'B', distance_m: 1000 },
      { label: 'C', distance_m: 3000 },
    ])
    const wrapper = mount(CursorCard)
    const rowC = wrapper.findAll('.cursor-table tbody tr')[1]
    expect(rowC.find('td').text()).toBe('C')
    await rowC.find('button[title="Remove cursor"]').trigger('click')
    expect(useAnnotationsStore().currentCursors.map((cursor) => cursor.label)).toEqual(['A', 'B'])
    expect(savedAnnotations('/data/span.sor')?.cursors).toHaveLength(2)
  })

  it('shows the em dash for a compared trace without data', async () => {
    const files = await openWorkspace({
      'a.sor': { graph: falling, cursors: [{ label: 'A', distance_m: 0 }, { label: 'B', distance_m: 100 }] },
      'b.sor': {},
    })
    files.setCurrentFile('a.sor')
    files.toggleCompare('a.sor')
    files.toggleCompare('b.sor')
    const wrapper = mount(CursorCard)
    expect(cellTexts(wrapper, '.cursor-table')[0]).toEqual(['A', '0.00 m', '-1.00', '—', '✕'])
    expect(cellTexts(wrapper, '.section-table')[0][3]).toBe('— dB / —')
  })
})

describe('TraceChart', () => {
  // A chart that keeps its own clicks to itself, as the canvas does for its toolbox and sliders;
  // every pixel converts to 1200 m.
  const SelfishChart = defineComponent({
    props: { option: Object, updateOptions: Object },
    setup(_props, { expose }) {
      const root = document.createElement('div')
      root.getBoundingClientRect = () => ({ left: 0, top: 0 }) as DOMRect
      expose({ chart: { getDom: () => root, convertFromPixel: () => [1200, 0] } })
      return () => h('div', { class: 'selfish-chart', onClick: (event: MouseEvent) => event.stopPropagation() })
    },
  })
  const withChart = { global: { components: { 'v-chart': SelfishChart } } }

  async function cursorModeOnOneFile() {
    const files = await openWorkspace({ 'a.sor': { record: sorRecord(), graph: falling } })
    files.setCurrentFile('a.sor')
    view().interactionMode = 'cursor'
    return files
  }

  it('sees the click before the chart does', async () => {
    await cursorModeOnOneFile()
    const wrapper = mount(TraceChart, withChart)
    await wrapper.find('.selfish-chart').trigger('click', { clientX: 5, clientY: 5 })
    expect(useAnnotationsStore().currentCursors).toEqual([{ label: 'A', distance_m: 1200 }])
  })

  it('replaces the whole option after a cursor is added, which returns the zoom to the full view', async () => {
    await cursorModeOnOneFile()
    const wrapper = mount(TraceChart, withChart)
    const chart = wrapper.findComponent(SelfishChart)
    const before = chart.props('option')
    expect(chart.props('updateOptions')).toEqual({ notMerge: true })
    await wrapper.find('.selfish-chart').trigger('click', { clientX: 5, clientY: 5 })
    expect(chart.props('option')).not.toBe(before)
    expect(chart.props('option')?.series[0].markLine.data.at(-1).xAxis).toBe(1200)
  })

  it.each([
    { mode: 'none', crosshair: false },
    { mode: 'cursor', crosshair: true },
    { mode: 'marker', crosshair: true },
  ] as const)('shows the crosshair pointer in mode $mode: $crosshair', async ({ mode, crosshair }) => {
    await cursorModeOnOneFile()
    view().interactionMode = mode
    const chart = mount(TraceChart, withChart).find('.selfish-chart')
    expect([chart.classes('chart'), chart.classes('chart-crosshair')]).toEqual([true, crosshair])
  })
})

describe('AnalysisToolbar', () => {
  const stubs = { global: { stubs: { ExportButtons: true } } }

  function buttons(wrapper: ReturnType<typeof mount>) {
    return Object.fromEntries(
      wrapper.findAll('button').map((b) => [b.attributes('data-action'), { text: b.text(), disabled: b.element.disabled }]),
    )
  }

  it('disables placing without a current file', async () => {
    await openWorkspace({ 'a.sor': { graph: falling } })
    expect(buttons(mount(AnalysisToolbar, stubs))).toEqual({
      'cursor-mode': { text: '+ Add cursor', disabled: true },
      'clear-cursors': { text: 'Clear cursors', disabled: true },
      'marker-mode': { text: '+ Add marker', disabled: true },
      'fit-traces': { text: 'Fit Traces', disabled: true },
    })
  })

  it('counts cursors and names the mode that is on', async () => {
    const files = await openWorkspace({ 'a.sor': { graph: falling, cursors: [{ label: 'A', distance_m: 1 }] } })
    files.setCurrentFile('a.sor')
    const wrapper = mount(AnalysisToolbar, stubs)
    expect(buttons(wrapper)['cursor-mode'].text).toBe('+ Add cursor (1)')
    await wrapper.find('[data-action="cursor-mode"]').trigger('click')
    expect(buttons(wrapper)['cursor-mode'].text).toBe('Click to add cursors (click button to stop)')
    expect(wrapper.find('[data-action="cursor-mode"]').classes()).toContain('btn-primary')
    await wrapper.find('[data-action="marker-mode"]').trigger('click')
    expect(buttons(wrapper)['marker-mode'].text).toBe('Click trace to place marker')
    expect(wrapper.find('[data-action="marker-mode"]').classes()).toContain('btn-warning')
    await wrapper.find('[data-action="clear-cursors"]').trigger('click')
    expect(useAnnotationsStore().currentCursors).toEqual([])
    expect(buttons(wrapper)['clear-cursors'].disabled).toBe(true)
  })
})

describe('markers', () => {
  const listed = [
    { distance_m: 1234.5678, tag: 'J12', note: 'closure', created_at: 10 },
    { distance_m: 3000, tag: 'panel', note: '', created_at: 11 },
  ]

  async function withMarkers() {
    const files = await openWorkspace({ 'a.sor': { graph: falling, markers: listed } })
    files.setCurrentFile('a.sor')
    return files
  }

  it('heads the form with the pending distance in the current unit', async () => {
    await withMarkers()
    useViewSettingsStore().setDistanceUnit('km')
    view().pendingMarker = { distance_m: 1234.5678, tag: '', note: '' }
    const wrapper = mount(MarkerForm)
    expect(wrapper.find('.card-header').text()).toBe('New marker at 1.2346 km')
    expect(cellTexts(mount(MarkerList), 'table').map((row) => row[0])).toEqual(['1.23', '3.00'])
  })

  it('binds the form fields and saves through the store', async () => {
    await withMarkers()
    view().interactionMode = 'marker'
    view().pendingMarker = { distance_m: 2000, tag: '', note: '' }
    const wrapper = mount(MarkerForm)
    await wrapper.find('#marker-tag').setValue('bend')
    await wrapper.find('#marker-note').setValue('tight loop')
    await wrapper.findAll('button').find((b) => b.text() === 'Save marker')!.trigger('click')
    expect(useAnnotationsStore().currentMarkers.map((marker) => [marker.tag, marker.note])).toEqual([
      ['J12', 'closure'],
      ['bend', 'tight loop'],
      ['panel', ''],
    ])
    expect(wrapper.find('.marker-form').exists()).toBe(false)
  })

  it('commits list edits when the field changes, not per keystroke, and deletes by position', async () => {
    await withMarkers()
    const wrapper = mount(MarkerList)
    expect(wrapper.find('h6').text()).toBe('Markers (2)')
    const tag = wrapper.findAll<HTMLInputElement>('input.marker-tag')[1]
    tag.element.value = ''
    await tag.trigger('input')
    expect(useAnnotationsStore().currentMarkers[1].tag).toBe('panel')
    await tag.trigger('change')
    expect(useAnnotationsStore().currentMarkers[1].tag).toBe('')
    const note = wrapper.findAll<HTMLInputElement>('input.marker-note')[0]
    note.element.value = 'moved'
    await note.trigger('change')
    expect(savedAnnotations('a.sor')?.markers[0].note).toBe('moved')
    await wrapper.findAll('button[title="Delete marker"]')[0].trigger('click')
    expect(useAnnotationsStore().currentMarkers.map((marker) => marker.distance_m)).toEqual([3000])
  })
})

describe('EventTable', () => {
  // A reflective launch, a splice the default loss threshold hides, a splice and the fibre end.
  const record = sorRecord({
    events: [
      { at: 0, code: '1F9999', reflectanceDb: -40 },
      { at: 500, code: '0F9999', lossDb: 0.01 },
      { at: 900, code: '0F9999', lossDb: 0.2 },
    ],
    end: { at: 1000 },
  })

  it('heads the table with the shown and hidden counts and badges the launch event', async () => {
    const files = await openWorkspace({ 'a.sor': { record, graph: falling } })
    files.setCurrentFile('a.sor')
    const wrapper = mount(EventTable)
    expect(wrapper.find('h5').text()).toBe('Link Events (2 shown , 1 hidden by thresholds)')
    expect(wrapper.findAll('.launch-badge').map((badge) => badge.text())).toEqual(['launch'])
    expect(cellTexts(wrapper, 'table').map((row) => row[2])).toEqual([
      'Found event - reflective launch',
      'Found event - non-reflective',
      'End of fibre - non-reflective',
    ])
  })

  it('numbers the events as the report does and counts the loss from the start of the judged link', async () => {
    const files = await openWorkspace({ 'a.sor': { record, graph: falling } })
    // A launch cord ending at the hidden splice: the launch is on the cord, the splice's loss counts.
    const link = { link_start_m: 500, link_start_event: 2, link_end_m: 1000, link_end_event: 4, fibre_end_event: 4 }
    const fixtures = vi.mocked(invoke).getMockImplementation()!
    vi.mocked(invoke).mockImplementation(async (cmd: string, args: Record<string, unknown>) =>
      cmd === 'get_trace_table' ? [traceLine(tableRow('a.sor', { verdict: 'pass', ...link }))] : fixtures(cmd, args),
    )
    files.setCurrentFile('a.sor')
    const wrapper = mount(EventTable)
    await flushPromises()
    expect(wrapper.findAll('thead th').map((th) => [th.text(), th.attributes('title') ?? ''])).toEqual([
      ['#', 'Event number, as the report numbers it'],
      ['Dist. (m)', 'Distance (m)'],
      ['Type', ''],
      ['Refl. (dB)', 'Reflectance (dB)'],
      ['Loss (dB)', ''],
      ['Cum. (dB)', 'Cumulative loss from the start of the link (dB)'],
      ['dB/km', 'Attenuation of the fibre section before the event (dB/km)'],
      ['Result', ''],
    ])
    expect(cellTexts(wrapper, 'table').map((row) => [row[0], row[5], row[6]])).toEqual([
      ['1', '—', '0.000'],
      ['3', '0.210', '0.000'],
      ['4', '0.210', ''],
    ])
  })
})

describe('CompareTable', () => {
  it('tints the cells of traces without an event in the row', async () => {
    const files = await openWorkspace({
      '/x/t1.sor': { record: sorRecord({ events: [{ at: 0, lossDb: 0.123, reflectanceDb: -45.67 }, { at: 16 }], end: { at: 900 } }) },
      '/x/t2.sor': { record: sorRecord({ events: [{ at: 8, lossDb: 0.1 }], end: { at: 905 } }) },
    })
    files.toggleCompare('/x/t1.sor')
    files.toggleCompare('/x/t2.sor')
    const wrapper = mount(CompareTable)
    expect(wrapper.text()).toContain('(±10 m tolerance)')
    expect(wrapper.findAll('thead th').map((th) => th.text())).toEqual([
      'Distance (m)',
      't1.sorloss / refl (dB)',
      't2.sorloss / refl (dB)',
    ])
    expect(cellTexts(wrapper, 'table')).toEqual([
      ['0.0', '0.123 / -45.67', '0.100 / -50.00'],
      ['16.0', '0.200 / -50.00', '—'],
      ['900.0', '0.200 / -50.00', '0.200 / -50.00'],
    ])
    expect(wrapper.findAll('td.table-warning').map((cell) => cell.text())).toEqual(['—'])
  })
})
