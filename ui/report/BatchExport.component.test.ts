import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { invoke, saveDialog } from '../bridge'
import type { TableEntry } from '../rules/traceTable'
import { batchEntries } from './batchFixtures'
import BatchExport from './BatchExport.vue'
import { runBatchExport, type BatchOutcome, type BatchProgress, type BatchRequest } from './batchExport'
import { useBatchExportStore } from './batchExportState'

vi.mock('../bridge', () => ({ errorText: String, invoke: vi.fn(async () => null), saveDialog: vi.fn() }))

vi.mock('./batchExport', async (original) => ({ ...(await original<typeof import('./batchExport')>()), runBatchExport: vi.fn() }))

// A batch that reports `steps`, then waits until `finish` is called or its signal aborts.
function pendingBatch(steps: BatchProgress[]) {
  let finish: (outcome: BatchOutcome) => void = () => {}
  let request: BatchRequest | null = null
  let signal: AbortSignal | null = null
  vi.mocked(runBatchExport).mockImplementation((given, _source, progress, abort) => {
    request = given
    signal = abort
    steps.forEach(progress)
    return new Promise((resolve) => {
      finish = resolve
      abort.addEventListener('abort', () => resolve({ kind: 'cancelled' }))
    })
  })
  return { finish: (outcome: BatchOutcome) => finish(outcome), request: () => request, signal: () => signal }
}

function mountWith(all: TableEntry[] = batchEntries, selected: TableEntry[] = batchEntries.slice(1, 3)) {
  return mount(BatchExport, { props: { all, selected } })
}

async function exportAll(wrapper: ReturnType<typeof mountWith>) {
  await wrapper.get('.batch-export-all').trigger('click')
  await flushPromises()
}

// A batch outlives the view: each test starts with stores of its own, and ends whatever it left running.
beforeEach(() => {
  setActivePinia(createPinia())
})

afterEach(async () => {
  useBatchExportStore().cancelBatch()
  await flushPromises()
})

describe('BatchExport', () => {
  it('offers both batches with their sizes and every format ticked', () => {
    const wrapper = mountWith()
    expect(wrapper.get('.batch-export-all').text()).toBe('Export all (4)')
    expect(wrapper.get('.batch-export-selected').text()).toBe('Export selected (2)')
    expect(wrapper.findAll('.batch-formats input').map((input) => (input.element as HTMLInputElement).checked)).toEqual([true, true, true])
  })

  it.each([
    { name: 'nothing is selected', all: batchEntries, selected: [], disabled: [false, true] },
    { name: 'the table is empty', all: [], selected: [], disabled: [true, true] },
  ])('disables what has no entries when $name', ({ all, selected, disabled }) => {
    const wrapper = mountWith(all, selected)
    expect(['.batch-export-all', '.batch-export-selected'].map((button) => (wrapper.get(button).element as HTMLButtonElement).disabled)).toEqual(disabled)
  })

  it('disables both batches when no format is ticked', async () => {
    const wrapper = mountWith()
    for (const input of wrapper.findAll('.batch-formats input')) await input.setValue(false)
    expect(wrapper.findAll('.btn-group button').map((button) => (button.element as HTMLButtonElement).disabled)).toEqual([true, true])
  })

  it('asks once for a destination and exports under its stem in the ticked formats', async () => {
    vi.mocked(saveDialog).mockResolvedValue('/out/Cable 7.xlsx')
    const batch = pendingBatch([])
    const wrapper = mountWith()
    await wrapper.get('.batch-format-pdf').setValue(false)
    await wrapper.get('.batch-export-selected').trigger('click')
    await flushPromises()
    expect(saveDialog).toHaveBeenCalledTimes(1)
    expect(saveDialog).toHaveBeenCalledWith({
      defaultPath: 'cable-report-summary.csv',
      filters: [
        { name: 'CSV file', extensions: ['csv'] },
        { name: 'Excel workbook', extensions: ['xlsx'] },
      ],
    })
    expect(batch.request()).toEqual({ entries: batchEntries.slice(1, 3), formats: ['csv', 'xlsx'], stem: '/out/Cable 7' })
  })

  it('runs nothing when the dialog is cancelled', async () => {
    vi.mocked(saveDialog).mockResolvedValue(null)
    const wrapper = mountWith()
    await exportAll(wrapper)
    expect(runBatchExport).not.toHaveBeenCalled()
    expect((wrapper.get('.batch-export-all').element as HTMLButtonElement).disabled).toBe(false)
  })

  it('shows "n of N" in the controls\' place while it runs, and Cancel ends it with nothing saved', async () => {
    vi.mocked(saveDialog).mockResolvedValue('/out/Cable 7.pdf')
    const batch = pendingBatch([{ stage: 'drawing', done: 2, total: 4 }])
    const wrapper = mountWith()
    await exportAll(wrapper)
    expect(wrapper.get('.batch-progress-text').text()).toBe('Drawing pages: 2 of 4')
    expect(wrapper.get('.progress-bar').attributes('style')).toContain('width: 50%')
    expect(wrapper.get('[role="progressbar"]').attributes()).toMatchObject({ 'aria-valuenow': '2', 'aria-valuemax': '4' })
    // The controls keep their place, unseen and out of reach, so the toolbar keeps its rows.
    expect(wrapper.get('.batch-buttons').classes()).toContain('invisible')
    expect(wrapper.get('.batch-buttons').attributes()).toHaveProperty('inert')
    await wrapper.get('.batch-cancel').trigger('click')
    await flushPromises()
    expect(batch.signal()?.aborted).toBe(true)
    expect(wrapper.find('.batch-progress').exists()).toBe(false)
    expect(wrapper.get('.batch-buttons').classes()).not.toContain('invisible')
    expect(wrapper.get('.batch-buttons').attributes()).not.toHaveProperty('inert')
    expect(wrapper.get('.batch-cancelled').text()).toContain('no file was written')
    expect((wrapper.get('.batch-export-all').element as HTMLButtonElement).disabled).toBe(false)
  })

  it('goes on while the table is left, and shows its progress and outcome on return', async () => {
    vi.mocked(saveDialog).mockResolvedValue('/out/Cable 7.pdf')
    const batch = pendingBatch([{ stage: 'drawing', done: 1, total: 4 }])
    const first = mountWith()
    await exportAll(first)
    first.unmount()
    const back = mountWith()
    expect(back.get('.batch-progress-text').text()).toBe('Drawing pages: 1 of 4')
    batch.finish({ kind: 'saved', paths: ['/out/Cable 7.pdf'] })
    await flushPromises()
    back.unmount()
    expect(mountWith().get('.saved-notice .saved-path').attributes('data-path')).toBe('/out/Cable 7.pdf')
  })

  it('offers no Cancel once the files are being put in place', async () => {
    vi.mocked(saveDialog).mockResolvedValue('/out/Cable 7.pdf')
    pendingBatch([{ stage: 'saving', done: 1, total: 4 }])
    const wrapper = mountWith()
    await exportAll(wrapper)
    expect((wrapper.get('.batch-cancel').element as HTMLButtonElement).disabled).toBe(true)
  })

  it('lists the saved files and reveals the first', async () => {
    vi.mocked(saveDialog).mockResolvedValue('/out/Cable 7.pdf')
    const batch = pendingBatch([])
    const wrapper = mountWith()
    await exportAll(wrapper)
    batch.finish({ kind: 'saved', paths: ['/out/Cable 7.pdf', '/out/Cable 7.xlsx'] })
    await flushPromises()
    const notice = wrapper.get('.saved-notice')
    // The folder once, then the names saved in it.
    expect(notice.text()).toContain('Saved in /out/: Cable 7.pdf, Cable 7.xlsx')
    expect(notice.findAll('.saved-path').map((path) => path.attributes('data-path'))).toEqual(['/out/Cable 7.pdf', '/out/Cable 7.xlsx'])
    await notice.get('.btn-primary').trigger('click')
    expect(invoke).toHaveBeenCalledWith('reveal_in_finder', { path: '/out/Cable 7.pdf' })
  })

  it.each([
    {
      name: 'a file that could not be written',
      outcome: { kind: 'failed', path: '/out/Cable 7.pdf', error: 'Failed to create file: Permission denied (os error 13)', saved: [] },
      lines: ['Not saved: /out/Cable 7.pdf', 'Failed to create file: Permission denied (os error 13)'],
    },
    {
      name: 'a trace that could not be read',
      outcome: { kind: 'failed', path: null, error: 'F08.sor: Unable to read file', saved: [] },
      lines: ['The batch was not saved.', 'F08.sor: Unable to read file'],
    },
    {
      name: 'files already in place',
      outcome: { kind: 'failed', path: '/out/Cable 7.xlsx', error: 'Failed to write file: Input/output error (os error 5)', saved: ['/out/Cable 7.pdf'] },
      lines: ['Not saved: /out/Cable 7.xlsx', 'Failed to write file: Input/output error (os error 5)', 'Already saved: /out/Cable 7.pdf'],
    },
  ] satisfies { name: string; outcome: BatchOutcome; lines: string[] }[])('shows a failure with $name until dismissed', async ({ outcome, lines }) => {
    vi.mocked(saveDialog).mockResolvedValue('/out/Cable 7.pdf')
    const batch = pendingBatch([])
    const wrapper = mountWith()
    await exportAll(wrapper)
    batch.finish(outcome)
    await flushPromises()
    const notice = wrapper.get('.export-failed')
    expect(notice.get('.flex-grow-1').findAll(':scope > div').map((line) => line.text().replace(/\s+/g, ' '))).toEqual(lines)
    await notice.get('button').trigger('click')
    expect(wrapper.find('.batch-notice').exists()).toBe(false)
  })
})
