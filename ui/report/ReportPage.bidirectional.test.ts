// The report page while "Both directions" is shown: it carries the link figures and the aligned
// events, so that print, PNG and PDF do too.
import { mount } from '@vue/test-utils'
import { describe, expect, it, vi } from 'vitest'
import { bidirectionalReply } from '../rules/bidirectionalFixtures'
import { invoke } from '../bridge'
import type { BidirectionalResult } from '../rules/bidirectional'
import { openBothDirections as openView, pathA } from '../store/testBidirectional'
import ReportPage from './ReportPage.vue'

vi.mock('../bridge', () => ({ invoke: vi.fn(), errorText: String, saveDialog: vi.fn() }))

// The report also reads the traces table's rows, which these tests leave empty.
async function openBothDirections(answer: BidirectionalResult | { error: string }) {
  const opened = await openView(answer)
  const answers = vi.mocked(invoke).getMockImplementation()!
  vi.mocked(invoke).mockImplementation(async (cmd: string, args: Record<string, unknown>) =>
    cmd === 'get_trace_table' ? [] : answers(cmd, args),
  )
  return opened
}

function bothDirections(wrapper: ReturnType<typeof mount>) {
  return wrapper.find('.report-bidirectional')
}

function rowTexts(table: ReturnType<ReturnType<typeof mount>['find']>): string[][] {
  return table.findAll('tbody tr').map((row) => row.findAll('td').map((cell) => cell.text().replace(/\s+/g, ' ')))
}

describe('ReportPage with both directions shown', () => {
  it('adds the link figures, the aligned events with fails marked, and the sections', async () => {
    const { files } = await openBothDirections(bidirectionalReply())
    files.setCurrentFile(pathA)
    const section = bothDirections(mount(ReportPage))
    expect(section.get('h2').text()).toBe('Both Directions')
    const [figures, events, sections] = section.findAll('table')
    expect(figures.findAll('tr').map((row) => row.findAll('th, td').map((cell) => cell.text()))).toEqual([
      ['Trace A', 'east.sor', 'Trace B', 'west.sor', 'Link', 'FAIL'],
      ['Length A→B', '12,345.68 m', 'Length B→A', '12,344.50 m', 'Difference', '1.18 m'],
      ['Loss A→B', '4.500 dB', 'Loss B→A', '4.700 dB', 'Average Loss', '4.600 dB'],
      ['ORL A→B', '32.15 dB', 'ORL B→A', '—', '', ''],
    ])
    expect(events.findAll('thead th').map((cell) => cell.text())).toEqual([
      'Position (m)', 'Event', 'A→B (dB)', 'B→A (dB)', 'Average (dB)', 'Refl. A→B', 'Refl. B→A', 'Seen from', 'Result',
    ])
    expect(rowTexts(events)).toEqual([
      ['0.00', 'Found event - reflective', '0.500', '0.300', '0.400', '-50.50', '-48.25', 'both', 'pass'],
      ['4,000.02', 'Found event - non-reflective', '0.450', '-0.050', '0.200', '—', '—', 'both', 'pass'],
      ['7,250.50', 'Found event - non-reflective', '—', '0.412', '—', '—', '—', 'B→A only', 'FAIL'],
      ['12,345.68', 'End of fibre - reflective', '0.000', '0.000', '0.000', '-40.00', '-41.50', 'both', '—'],
    ])
    expect(events.findAll('tbody tr').map((row) => row.classes('report-fail-row'))).toEqual([false, false, true, false])
    expect(rowTexts(sections)).toEqual([
      ['0.00 m → 4,000.02 m', '0.350 dB/km', '0.330 dB/km', '0.340 dB/km'],
      ['4,000.02 m → 7,250.50 m', '—', '0.360 dB/km', '—'],
    ])
  })

  it('leaves the section out once the view is closed, and while the analysis failed', async () => {
    const { files, bidirectional } = await openBothDirections(bidirectionalReply())
    files.setCurrentFile(pathA)
    bidirectional.close()
    expect(bothDirections(mount(ReportPage)).exists()).toBe(false)

    const failed = await openBothDirections({ error: 'Traces have different nominal wavelengths' })
    failed.files.setCurrentFile(pathA)
    expect(bothDirections(mount(ReportPage)).exists()).toBe(false)
  })
})
