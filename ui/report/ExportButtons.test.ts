import { mount } from '@vue/test-utils'
import { describe, expect, it, vi } from 'vitest'
import { useExportStatusStore } from '../store/exportStatus'
import ExportButtons from './ExportButtons.vue'
import { workspace } from './fixtures'

vi.mock('../bridge', () => ({ invoke: vi.fn(), saveDialog: vi.fn() }))

function buttons() {
  return mount(ExportButtons)
    .findAll('button')
    .map((button) => ({ text: button.text(), tooltip: button.attributes('title'), disabled: button.element.disabled }))
}

describe('ExportButtons', () => {
  it('offers the three exports with their tooltips for the current file', () => {
    workspace({ '/t/Span7.sor': {} })
    expect(buttons()).toEqual([
      { text: 'PNG', tooltip: 'Save the full report as a PNG image', disabled: false },
      { text: 'PDF', tooltip: 'Save the full report as a PDF', disabled: false },
      { text: 'CSV', tooltip: 'Save the event table as CSV', disabled: false },
    ])
  })

  it.each([
    { name: 'without a current file', current: false, running: false },
    { name: 'while an export runs', current: true, running: true },
  ])('is disabled $name', ({ current, running }) => {
    workspace(current ? { '/t/Span7.sor': {} } : {})
    useExportStatusStore().exportRunning = running
    expect(buttons().map((button) => button.disabled)).toEqual([true, true, true])
  })
})
