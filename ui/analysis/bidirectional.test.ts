// The "Both directions" view, its entry in the comparison and its limits in the settings card.
import { flushPromises, mount } from '@vue/test-utils'
import { describe, expect, it, vi } from 'vitest'
import { invoke } from '../bridge'
import { bidirectionalReply, instrumentOnlyReply, measuredOnTraceReply } from '../rules/bidirectionalFixtures'
import { openBothDirections, pathA, pathB } from '../store/testBidirectional'
import BidirectionalView from './BidirectionalView.vue'
import CompareTable from './CompareTable.vue'
import { useViewSettingsStore } from '../store/viewSettings'
import SettingsCard from './SettingsCard.vue'

vi.mock('../bridge', () => ({ invoke: vi.fn(), errorText: String }))

function cellTexts(wrapper: ReturnType<typeof mount>, selector: string): string[][] {
  return wrapper.findAll(`${selector} tbody tr`).map((row) => row.findAll('td').map((cell) => cell.text()))
}

function analysedPairs(): unknown[][] {
  return vi
    .mocked(invoke)
    .mock.calls.filter(([cmd]) => cmd === 'analyse_bidirectional')
    .map(([, args]) => [args.path_a, args.path_b])
}

describe('CompareTable', () => {
  it('offers both directions for two traces of one wavelength and opens the view', async () => {
    const { files, bidirectional } = await openBothDirections(bidirectionalReply())
    bidirectional.close()
    const wrapper = mount(CompareTable)
    await wrapper.get('button.both-directions').trigger('click')
    expect(bidirectional.isShown).toBe(true)
    files.toggleCompare(pathB)
    await flushPromises()
    expect(wrapper.find('button.both-directions').exists()).toBe(false)
  })
})

describe('BidirectionalView', () => {
  it('shows the pair, the link figures and the aligned events, a fail marked by its word', async () => {
    await openBothDirections(bidirectionalReply())
    const wrapper = mount(BidirectionalView)
    expect(wrapper.get('.bidirectional-pair').text()).toMatch(/^A east\.sor · B west\.sor/)
    expect(wrapper.findAll('.link-figures .card-body').map((card) => card.findAll(':scope > *').map((line) => line.text()))).toEqual([
      ['Fibre length', 'A→B 12,345.68 m', 'B→A 12,344.50 m', 'Difference 1.18 m'],
      ['End-to-end loss', 'A→B 4.500 dB', 'B→A 4.700 dB', 'Average 4.600 dB'],
      ['Optical return loss', 'A→B 32.15 dB', 'B→A —'],
      ['Link between the cords', 'Length 12,345.09 m', 'Loss 4.600 dB', 'Attenuation 0.373 dB/km', '✗ FAIL'],
    ])
    expect(wrapper.findAll('.bidirectional-table th').map((cell) => cell.text())).toEqual([
      'Position (m)', 'Event', 'Loss (dB)', 'Refl. (dB)', 'Seen from', 'Result', 'A→B', 'B→A', 'Average', 'A→B', 'B→A',
    ])
    expect(cellTexts(wrapper, '.bidirectional-table')).toEqual([
      ['0.00', 'Found event - reflective', '0.500', '0.300', '0.400', '-50.50', '-48.25', 'both', '✓ pass'],
      ['4,000.02', 'Found event - non-reflective', '0.450', '-0.050', '0.200', '—', '—', 'both', '✓ pass'],
      ['7,250.50', 'Found event - non-reflective', '—', '0.412', '—', '—', '—', 'B→A only', '✗ FAIL'],
      ['12,345.68', 'End of fibre - reflective', '0.000', '0.000', '0.000', '-40.00', '-41.50', 'both', '—'],
    ])
    expect(wrapper.findAll('.bidirectional-table tbody tr').map((row) => row.classes('bidirectional-fail'))).toEqual([
      false, false, true, false,
    ])
  })

  it('puts the events before the sections, which stay closed until asked for', async () => {
    await openBothDirections(bidirectionalReply())
    const wrapper = mount(BidirectionalView)
    const blocks = wrapper.findAll('.bidirectional-link, .bidirectional-events, .bidirectional-sections-block')
    expect(blocks.map((block) => block.classes()[0])).toEqual(['bidirectional-link', 'bidirectional-events', 'bidirectional-sections-block'])
    const sections = wrapper.get<HTMLDetailsElement>('details.bidirectional-sections-block')
    expect(sections.element.open).toBe(false)
    expect(sections.get('summary').text()).toBe('Attenuation between events, each way (2 sections)')
    expect(cellTexts(wrapper, '.bidirectional-sections')).toEqual([
      ['0.00 m → 4,000.02 m', '0.350 dB/km', '0.330 dB/km', '0.340 dB/km'],
      ['4,000.02 m → 7,250.50 m', '—', '0.360 dB/km', '—'],
    ])
  })

  it('marks the figures measured on the trace and the one-way events, each explained under the table', async () => {
    await openBothDirections(measuredOnTraceReply())
    const wrapper = mount(BidirectionalView)
    expect(cellTexts(wrapper, '.bidirectional-table').map((row) => row.slice(0, 5).concat(row[7]))).toEqual([
      ['0.00', 'Found event - reflective', '0.500', '0.300', '0.400', 'both'],
      ['4,000.02', 'Found event - non-reflective', '0.450', '-0.050', '0.200', 'both'],
      ['7,250.50', 'Found event - non-reflective', '0.388*', '0.412', '0.400', 'B→A only'],
      ['9,870.25', 'Found event - non-reflective', '0.120', '—', '—', 'A→B only one-way'],
      ['12,345.68', 'End of fibre - reflective', '0.000', '0.000', '0.000', 'both'],
    ])
    expect(wrapper.get('.one-way-badge').attributes('title')).toBe("B's trace is in its noise there")
    const rows = wrapper.findAll('.bidirectional-table tbody tr')
    expect(rows.map((row) => row.get('td').attributes('title') ?? null)).toEqual([
      'A→B 0.00 m, B→A 0.00 m: the mean is shown',
      'A→B 3,998.02 m, B→A 4,002.02 m: the mean is shown',
      null,
      null,
      'A→B 12,345.68 m, B→A 12,345.68 m: the mean is shown',
    ])
    expect(wrapper.findAll('.bidirectional-notes li').map((note) => note.text())).toEqual([
      "Position: the mean of A's and B's positions where both instruments reported the event (hover for each).",
      "* Measured on the trace by Traceloom: that direction's instrument did not report the event.",
      'one-way Only one direction could be measured, so there is no average (hover for why).',
    ])
  })

  it("shows an analysis without the figures' sources as the instruments' figures, unmarked", async () => {
    await openBothDirections(instrumentOnlyReply())
    const wrapper = mount(BidirectionalView)
    expect(cellTexts(wrapper, '.bidirectional-table')[2]).toEqual([
      '7,250.50', 'Found event - non-reflective', '—', '0.412', '—', '—', '—', 'B→A only', '✗ FAIL',
    ])
    expect(wrapper.text()).not.toContain('*')
    expect(wrapper.find('.one-way-badge').exists()).toBe(false)
    expect(wrapper.find('.bidirectional-notes').exists()).toBe(false)
  })

  it('swaps A and B, and goes back to the comparison', async () => {
    const { bidirectional } = await openBothDirections(bidirectionalReply())
    const wrapper = mount(BidirectionalView)
    await wrapper.get('button.bidirectional-swap').trigger('click')
    await flushPromises()
    expect(analysedPairs()).toEqual([
      [pathA, pathB],
      [pathB, pathA],
    ])
    expect(wrapper.get('.bidirectional-pair').text()).toMatch(/^A west\.sor · B east\.sor/)
    await wrapper.get('button.bidirectional-close').trigger('click')
    expect(bidirectional.isShown).toBe(false)
  })

  it('shows the analysis error text instead of the figures', async () => {
    await openBothDirections({ error: 'Traces have different nominal wavelengths' })
    const wrapper = mount(BidirectionalView)
    expect(wrapper.get('.bidirectional-error').text()).toBe('Traces have different nominal wavelengths')
    expect(wrapper.find('.bidirectional-table').exists()).toBe(false)
  })
})

describe('the cords and limits in the settings card', () => {
  const inputs = (wrapper: ReturnType<typeof mount>, selector: string) =>
    wrapper.findAll<HTMLInputElement>(`${selector} input[type=number]`)

  it('shows the defaults, stores entries, leaves empty link limits and tolerance off and resets', async () => {
    const { bidirectional } = await openBothDirections(bidirectionalReply())
    const settings = useViewSettingsStore()
    const wrapper = mount(SettingsCard)
    expect(wrapper.find('.judging-scope').text()).toContain('judge every trace and every pair')
    const [launch, receive] = inputs(wrapper, '.cord-fields')
    const [splice, connector, reflectance, linkLoss, attenuation] = inputs(wrapper, '.limit-fields')
    const [tolerance] = inputs(wrapper, '.bidirectional-limits')
    expect(inputs(wrapper, '.limit-fields').map((input) => input.element.value)).toEqual(['0.3', '0.75', '-35', '', ''])
    await launch.setValue('1000')
    await receive.setValue('-5')
    await splice.setValue('0.2')
    await connector.setValue('0.5')
    await reflectance.setValue('-40')
    await linkLoss.setValue('12')
    await attenuation.setValue('0.4')
    await tolerance.setValue('25')
    expect([settings.launchCordM, settings.receiveCordM, settings.limits, bidirectional.toleranceM]).toEqual([
      1000,
      0,
      { maxNonReflectiveLossDb: 0.2, maxReflectiveLossDb: 0.5, maxReflectanceDb: -40, maxLinkLossDb: 12, maxAttenuationDbPerKm: 0.4 },
      25,
    ])
    await linkLoss.setValue('')
    await tolerance.setValue('')
    expect([settings.limits.maxLinkLossDb, bidirectional.toleranceM]).toEqual([null, null])
    await wrapper.get('button.reset-limits').trigger('click')
    expect(inputs(wrapper, '.limit-fields').map((input) => input.element.value)).toEqual(['0.3', '0.75', '-35', '', ''])
  })

  it('saves, picks, renames and deletes a limit set from the card', async () => {
    await openBothDirections(bidirectionalReply())
    const settings = useViewSettingsStore()
    const wrapper = mount(SettingsCard)
    const [splice] = inputs(wrapper, '.limit-fields')
    await splice.setValue('0.1')
    await wrapper.get('#limit-set-name').setValue('Contract A')
    await wrapper.get('button.save-limit-set').trigger('click')
    expect(settings.limitsName).toBe('Contract A')
    await wrapper.get('button.reset-limits').trigger('click')
    await wrapper.get('#limit-set').setValue('Contract A')
    expect([settings.limitsName, settings.limits.maxNonReflectiveLossDb]).toEqual(['Contract A', 0.1])
    await wrapper.get('#limit-set-name').setValue(' ')
    await wrapper.get('button.rename-limit-set').trigger('click')
    expect(wrapper.get('.limit-set-picker .invalid-feedback').text()).toBe('Give the limit set a name.')
    await wrapper.get('#limit-set-name').setValue('Contract B')
    await wrapper.get('button.rename-limit-set').trigger('click')
    expect(wrapper.findAll('#limit-set option').map((option) => option.text())).toEqual(['Unsaved limits', 'Contract B'])
    await wrapper.get('button.delete-limit-set').trigger('click')
    expect([settings.limitsName, settings.limitSets]).toEqual([null, []])
  })
})
