import { mount } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { NOT_MEASURED } from '../rules/events'
import { mountedChart } from '../analysis/mountedChart'
import ReportPage from './ReportPage.vue'
import { fixedParameters, keyEvent, lastKeyEvent, sorRecord } from '../rules/recordFixtures'
import { workspace } from './fixtures'
import { useViewSettingsStore } from '../store/viewSettings'
import { useTraceTableStore } from '../store/traceTable'
import { tableRow } from '../rules/traceTableFixtures'

vi.mock('../bridge', () => ({ invoke: vi.fn(() => new Promise(() => {})), saveDialog: vi.fn() }))

// Three events: a reflective launch at 2042.18 m, a 0.010 dB splice the default loss threshold
// hides, and the end of the fibre at 5105.46 m.
const launch = keyEvent({
  event_number: 1,
  event_propogation_time: 100000,
  attenuation_coefficient_lead_in_fiber: 350,
  event_loss: 123,
  event_reflectance: -45670,
  event_code: '1F9999',
})
const faintSplice = keyEvent({ event_number: 2, event_propogation_time: 150000, event_loss: 10, event_code: '0F9999' })
const end = lastKeyEvent({
  event_number: 3,
  event_propogation_time: 250000,
  attenuation_coefficient_lead_in_fiber: 350,
  event_loss: 21,
  event_reflectance: -20000,
  event_code: '0E9999',
})
const record = sorRecord({ key_events: { number_of_key_events: 3, key_events: [launch, faintSplice], last_key_event: end } })
// Falls 0.4 dB per km from -10 dB.
const graph: [number, number][] = [
  [0, -10],
  [10000, -14],
]

interface Searchable {
  findAll(selector: string): { text(): string }[]
}

function texts(wrapper: Searchable, selector: string): string[] {
  return wrapper.findAll(selector).map((element) => element.text())
}

function section(wrapper: ReturnType<typeof mount>, heading: string) {
  return wrapper.findAll('.report-section').find((candidate) => candidate.find('h2').exists() && candidate.find('h2').text() === heading)
}

afterEach(() => {
  mountedChart.value = null
})

describe('ReportPage', () => {
  it('is absent until the current file has its record', () => {
    const files = workspace({})
    files.setCurrentFile('/t/Span7.sor')
    expect(mount(ReportPage).find('.report-page').exists()).toBe(false)
  })

  it('heads the report with the title, the byline and the file', () => {
    workspace({ '/t/Span7.sor': { record } })
    const wrapper = mount(ReportPage)
    expect(wrapper.find('.report-page').classes()).toEqual(expect.arrayContaining(['print-only', 'report-page']))
    expect(wrapper.find('.report-title').text()).toBe('OTDR Trace Report')
    expect(wrapper.find('.report-meta').text()).toMatch(/^by Quillon · v\d+\.\d+\.\d+ · printed \d{4}-\d{2}-\d{2} \d{2}:\d{2}$/)
    expect(texts(wrapper, '.report-file > div')).toEqual(['Span7.sor', 'Acquired: —'])
    expect(wrapper.find('.chart-print-mount').element.childElementCount).toBe(0)
  })

  it('lists shown events with slopes, marks the launch, counts every event and leaves the last slope empty', () => {
    workspace({ '/t/Span7.sor': { record } })
    const wrapper = mount(ReportPage)
    const events = section(wrapper, 'Link Events')!
    expect(texts(events, 'thead th')).toEqual(['#', 'Distance (m)', 'Type', 'Loss (dB)', 'Reflect. (dB)', 'Cum. Loss (dB)', 'Slope (dB/km)'])
    expect(events.findAll('tbody tr').map((row) => texts(row, 'td'))).toEqual([
      ['1', '2,042.18', 'Found event - reflective (launch)', '0.123', '-45.67', '—', '0.350'],
      ['3', '5,105.46', 'End of fibre - non-reflective', '0.021', '-20.00', '—', ''],
    ])
    expect(texts(section(wrapper, 'Summary')!, 'td').at(-1)).toBe('3')
  })

  it('says below the events which numbers the thresholds hide, and nothing when none is hidden', async () => {
    workspace({ '/t/Span7.sor': { record } })
    const wrapper = mount(ReportPage)
    expect(section(wrapper, 'Link Events')!.find('.report-hidden-events').text()).toBe('Event 2 is hidden by the display thresholds.')
    useViewSettingsStore().setLossThreshold(0)
    await wrapper.vm.$nextTick()
    expect(section(wrapper, 'Link Events')!.find('.report-hidden-events').exists()).toBe(false)
  })

  it("counts the cumulative loss from the start of the trace's judged link", async () => {
    workspace({ '/t/Span7.sor': { record } })
    const wrapper = mount(ReportPage)
    const link = { link_start_m: 2042.183, link_start_event: 1, link_end_m: 5105.457, link_end_event: 3, fibre_end_event: 3 }
    useTraceTableStore().rows.set('/t/Span7.sor', tableRow('/t/Span7.sor', { verdict: 'pass', ...link }))
    await wrapper.vm.$nextTick()
    // The launch's 0.123 dB, the hidden splice's 0.010 dB and 3.063 km of fibre at 0.35 dB/km
    // before the end, whose own loss is not the link's.
    expect(texts(section(wrapper, 'Link Events')!, 'tbody td:nth-child(6)')).toEqual(['0.123', '0.848'])
  })

  it('shows the em dash for values the instrument did not measure', () => {
    const unmeasured = keyEvent({ ...faintSplice, event_loss: 500, event_reflectance: NOT_MEASURED, attenuation_coefficient_lead_in_fiber: NOT_MEASURED })
    const last = lastKeyEvent({ ...end, event_reflectance: NOT_MEASURED, end_to_end_loss: NOT_MEASURED })
    workspace({ '/t/Span7.sor': { record: sorRecord({ key_events: { number_of_key_events: 2, key_events: [unmeasured], last_key_event: last } }) } })
    const wrapper = mount(ReportPage)
    expect(section(wrapper, 'Link Events')!.findAll('tbody tr').map((row) => texts(row, 'td'))).toEqual([
      ['2', '3,063.27', 'Found event - non-reflective', '0.500', '—', '—', '—'],
      ['3', '5,105.46', 'End of fibre - non-reflective', '0.021', '—', '—', ''],
    ])
    expect(texts(section(wrapper, 'Summary')!, 'td')[0]).toBe('— dB')
  })

  it('follows the display unit: feet distances and slopes per mile', () => {
    workspace({ '/t/Span7.sor': { record } })
    useViewSettingsStore().setDistanceUnit('ft')
    const events = section(mount(ReportPage), 'Link Events')!
    expect(texts(events, 'thead th')).toEqual(['#', 'Distance (ft)', 'Type', 'Loss (dB)', 'Reflect. (dB)', 'Cum. Loss (dB)', 'Slope (dB/mi)'])
    expect(texts(events, 'tbody tr:first-child td')).toEqual(['1', '6,700.08', 'Found event - reflective (launch)', '0.123', '-45.67', '—', '0.563'])
  })

  it.each([
    { name: 'no cursors', cursors: [], cursorRows: null, sectionRows: null },
    { name: 'one cursor', cursors: [{ label: 'A', distance_m: 1000 }], cursorRows: [['A', '1,000.00 m', '-10.40']], sectionRows: null },
    {
      name: 'two cursors placed far one first',
      cursors: [
        { label: 'A', distance_m: 3500 },
        { label: 'B', distance_m: 1000 },
      ],
      cursorRows: [
        ['B', '1,000.00 m', '-10.40'],
        ['A', '3,500.00 m', '-11.40'],
      ],
      sectionRows: [['B → A', '2,500.00 m', '-1.00 dB', '0.400 dB/km']],
    },
  ])('cursor measurements with $name', ({ cursors, cursorRows, sectionRows }) => {
    workspace({ '/t/Span7.sor': { record, graph, cursors } })
    const cursorsSection = section(mount(ReportPage), 'Cursor Measurements')
    if (cursorRows == null) {
      expect(cursorsSection).toBeUndefined()
      return
    }
    const [cursorTable, sectionTable] = cursorsSection!.findAll('table')
    expect(texts(cursorTable, 'thead th')).toEqual(['Cursor', 'Distance', 'dB'])
    expect(cursorTable.findAll('tbody tr').map((row) => texts(row, 'td'))).toEqual(cursorRows)
    if (sectionRows == null) {
      expect(sectionTable).toBeUndefined()
      return
    }
    expect(texts(sectionTable, 'thead th')).toEqual(['Section', 'Δ Distance', 'Δ Loss', 'Slope'])
    expect(sectionTable.findAll('tbody tr').map((row) => texts(row, 'td').map((text) => text.replace(/\s+/g, ' ')))).toEqual(sectionRows)
  })

  it('shows the em dash for the current file while other files are compared', () => {
    const cursors = [
      { label: 'A', distance_m: 1000 },
      { label: 'B', distance_m: 3500 },
    ]
    const files = workspace({ '/t/a.sor': { record, graph, cursors }, '/t/b.sor': { graph }, '/t/c.sor': { graph } })
    files.toggleCompare('/t/b.sor')
    files.toggleCompare('/t/c.sor')
    const [cursorTable, sectionTable] = section(mount(ReportPage), 'Cursor Measurements')!.findAll('table')
    expect(texts(cursorTable, 'tbody td:last-child')).toEqual(['—', '—'])
    expect(texts(sectionTable, 'tbody td').slice(2)).toEqual(['— dB', '—'])
  })

  it('lists markers in the store order under Annotations', () => {
    workspace({
      '/t/Span7.sor': {
        record,
        markers: [
          { distance_m: 3000, tag: 'J2', note: 'closure', created_at: 0 },
          { distance_m: 1000, tag: 'J1', note: '', created_at: 0 },
        ],
      },
    })
    const annotations = section(mount(ReportPage), 'Annotations')!
    expect(texts(annotations, 'thead th')).toEqual(['Tag', 'Distance', 'Note'])
    expect(annotations.findAll('tbody tr').map((row) => texts(row, 'td'))).toEqual([
      ['J2', '3,000.00 m', 'closure'],
      ['J1', '1,000.00 m', ''],
    ])
  })

  it('leaves out the sections a record cannot fill', () => {
    workspace({ '/t/Span7.sor': { record: sorRecord({ key_events: null, general_parameters: null }) } })
    const wrapper = mount(ReportPage)
    expect(section(wrapper, 'Link Events')).toBeUndefined()
    expect(section(wrapper, 'Annotations')).toBeUndefined()
    expect(texts(wrapper, '.report-kv').length).toBe(3)
    expect(texts(wrapper.findAll('.report-kv')[0], 'td')).toEqual(['—', '—', '—', '—', '—', ''])
  })

  it('shows the chart image while printing and empties its slot afterwards', async () => {
    const chart = { getDataURL: vi.fn(() => 'data:image/png;base64,Q0hBUlQ='), getWidth: () => 450, getHeight: () => 300 }
    mountedChart.value = chart
    workspace({ '/t/Span7.sor': { record } })
    const wrapper = mount(ReportPage, { attachTo: document.body })
    const slot = wrapper.get('.chart-print-mount').element

    window.dispatchEvent(new Event('beforeprint'))
    const image = slot.querySelector('img')!
    expect([image.className, image.getAttribute('src'), image.width, image.height]).toEqual(['chart-print-image', 'data:image/png;base64,Q0hBUlQ=', 900, 600])
    expect(chart.getDataURL).toHaveBeenCalledWith({ pixelRatio: 2, backgroundColor: '#fff', excludeComponents: ['toolbox', 'dataZoom'] })

    window.dispatchEvent(new Event('afterprint'))
    expect(slot.childElementCount).toBe(0)
    wrapper.unmount()
  })

  it('writes the test setup with its units and the equipment across five columns', () => {
    workspace({ '/t/Span7.sor': { record: sorRecord({ fixed_parameters: fixedParameters({ group_index: 0 }) }) } })
    const setup = section(mount(ReportPage), 'Test Setup')!
    expect(texts(setup, 'td')).toEqual(['1550 nm', '100 ns', '—', '30 s', '0.00000', '80.2 dB', ''])
    expect(setup.findAll('td').at(-1)!.attributes('colspan')).toBe('5')
  })

  it("shows the trace's verdict from its traces table row, and no verdict before the row arrives", async () => {
    workspace({ '/t/Span7.sor': { record } })
    const wrapper = mount(ReportPage)
    expect(section(wrapper, 'Verdict')).toBeUndefined()

    useViewSettingsStore().setLaunchCord(1000)
    const reason = 'Event 2 at 3,063.27 m: splice loss 0.500 dB > 0.30 dB'
    useTraceTableStore().rows.set(
      '/t/Span7.sor',
      tableRow('/t/Span7.sor', {
        verdict: 'fail',
        pass: false,
        limits_name: 'Acme 2024',
        reasons: [{ event: 2, distance_m: 3063.27, what: 'splice loss', value: 0.5, limit: 0.3, text: reason }],
      }),
    )
    await wrapper.vm.$nextTick()
    const verdict = section(wrapper, 'Verdict')!
    expect(verdict.find('.report-verdict-line').text()).toBe('Result: FAIL — limits: Acme 2024')
    expect(verdict.find('.report-verdict-line strong').classes()).toContain('report-fail')
    expect(verdict.findAll('tr').map((row) => [row.find('th').text(), row.find('td').text()])).toEqual([
      ['Cords', 'Launch cord 1,000 m · Receive cord none'],
      ['Limits', 'Splice loss ≤ 0.30 dB · Connector loss ≤ 0.75 dB · Reflectance ≤ -35.0 dB'],
      ['Link', '0.00 m – 10,000.00 m, length 10,000.00 m, loss 2.500 dB, attenuation 0.250 dB/km'],
      ['Reason', reason],
    ])
  })
})
