// The analysis view as the page composes it: what it shows for nothing selected, one file and
// several compared.
import { flushPromises, mount } from '@vue/test-utils'
import { describe, expect, it, vi } from 'vitest'
import { resettingAnalysisView } from '../analysis/testView'
import { invoke } from '../bridge'
import { bidirectionalReply } from '../rules/bidirectionalFixtures'
import { straightTrace } from '../rules/recordFixtures'
import { tableRow, traceLine } from '../rules/traceTableFixtures'
import { openWorkspace, sorRecord } from '../store/testWorkspace'
import Main from './Main.vue'

vi.mock('../bridge', () => ({ invoke: vi.fn() }))

const view = resettingAnalysisView()

// Falls 2.5 dB over 10 km from -1 dB.
const falling = straightTrace(10000, -1, 0.25)

describe('Main', () => {
  const shallow = { global: { stubs: { 'v-chart': true, ReportPage: true, SummaryCards: true, ExportButtons: true } } }

  async function twoFiles() {
    return openWorkspace({
      '/x/one.sor': { record: sorRecord({ events: [{ at: 0 }] }), graph: falling },
      '/x/two.sor': { record: sorRecord({ events: [{ at: 5 }] }), graph: falling },
    })
  }

  it('shows only the empty state with nothing selected', async () => {
    await twoFiles()
    const wrapper = mount(Main, shallow)
    expect(wrapper.text()).toBe('No file selectedOpen or select a file to get started.')
  })

  it('shows the link events for one file and the comparison for several, never both', async () => {
    const files = await twoFiles()
    files.setCurrentFile('/x/one.sor')
    const wrapper = mount(Main, shallow)
    expect(wrapper.find('.analysis-heading').text()).toBe('one.sor')
    expect([wrapper.find('.link-events').exists(), wrapper.find('.event-comparison').exists()]).toEqual([true, false])
    files.toggleCompare('/x/one.sor')
    files.toggleCompare('/x/two.sor')
    await wrapper.vm.$nextTick()
    expect(wrapper.find('.analysis-heading').text()).toBe('Comparing 2 traces')
    expect([wrapper.find('.link-events').exists(), wrapper.find('.event-comparison').exists()]).toEqual([false, true])
  })

  it('shows both directions in place of the comparison once opened from it', async () => {
    const files = await twoFiles()
    const fixtures = vi.mocked(invoke).getMockImplementation()!
    vi.mocked(invoke).mockImplementation(async (cmd: string, args: Record<string, unknown>) =>
      cmd === 'analyse_bidirectional' ? bidirectionalReply() : fixtures(cmd, args),
    )
    files.toggleCompare('/x/one.sor')
    files.toggleCompare('/x/two.sor')
    const wrapper = mount(Main, shallow)
    await wrapper.get('button.both-directions').trigger('click')
    expect([wrapper.find('.bidirectional-view').exists(), wrapper.find('.event-comparison').exists()]).toEqual([true, false])
    await wrapper.get('button.bidirectional-close').trigger('click')
    expect([wrapper.find('.bidirectional-view').exists(), wrapper.find('.event-comparison').exists()]).toEqual([false, true])
  })

  it('discards the pending marker when another file is selected', async () => {
    const files = await twoFiles()
    files.setCurrentFile('/x/one.sor')
    const wrapper = mount(Main, shallow)
    view().interactionMode = 'marker'
    view().pendingMarker = { distance_m: 100, tag: 'typed', note: '' }
    await wrapper.vm.$nextTick()
    expect(wrapper.find('.marker-form').exists()).toBe(true)
    files.setCurrentFile('/x/two.sor')
    await wrapper.vm.$nextTick()
    expect(wrapper.find('.marker-form').exists()).toBe(false)
    expect(view().interactionMode).toBe('none')
  })

  it('switches to the traces table and back, and shows the trace of a line double-clicked there', async () => {
    const files = await twoFiles()
    const fixtures = vi.mocked(invoke).getMockImplementation()!
    vi.mocked(invoke).mockImplementation(async (cmd: string, args: Record<string, unknown>) =>
      cmd === 'get_trace_table' ? (args.paths as string[]).map((path) => traceLine(tableRow(path))) : fixtures(cmd, args),
    )
    const wrapper = mount(Main, shallow)
    await wrapper.get('button.show-table').trigger('click')
    await flushPromises()
    expect([wrapper.find('.traces-table').exists(), wrapper.find('.analysis-view').exists()]).toEqual([true, false])
    await wrapper.findAll('tr.table-entry')[1].trigger('dblclick')
    expect(files.currentFile).toBe('/x/two.sor')
    expect(wrapper.find('.traces-table').exists()).toBe(false)
    expect(wrapper.get('.analysis-heading').text()).toBe('two.sor')
    expect(wrapper.get('button.show-trace').attributes('aria-pressed')).toBe('true')
  })
})
