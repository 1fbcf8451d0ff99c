import { flushPromises } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { printDialog } from '../bridge'
import { useMainViewStore } from './mainView'
import { NOTHING_TO_PRINT, printedView, usePrintingStore, type ShownState } from './printing'
import { openWorkspace } from './testWorkspace'

// One trace open and shown.
async function oneTraceShown() {
  const files = await openWorkspace({ '/t/Span7.sor': {} })
  files.setCurrentFile('/t/Span7.sor')
  await flushPromises()
}

vi.mock('../bridge', () => ({ invoke: vi.fn(), printDialog: vi.fn(), errorText: String }))

beforeEach(() => {
  vi.mocked(printDialog).mockReset().mockResolvedValue(undefined)
})

describe('printedView', () => {
  const shown = (state: Partial<ShownState>): ShownState => ({ view: 'trace', tableLines: 0, comparing: false, traceLoaded: false, ...state })

  it.each([
    { name: 'no trace open', state: shown({}), printed: null },
    { name: 'a trace shown', state: shown({ traceLoaded: true }), printed: 'report' },
    { name: 'traces compared', state: shown({ comparing: true, traceLoaded: true }), printed: 'comparison' },
    { name: 'the table with lines', state: shown({ view: 'table', tableLines: 3, traceLoaded: true }), printed: 'table' },
    { name: 'the table with none (or none the filter leaves)', state: shown({ view: 'table', traceLoaded: true }), printed: null },
  ] as const)('$name', ({ state, printed }) => {
    expect(printedView(state)).toBe(printed)
  })
})

describe('printing store', () => {
  it('says there is nothing to print, without a dialog, until something can be printed', async () => {
    setActivePinia(createPinia())
    const printing = usePrintingStore()
    await printing.printShown()
    expect(printDialog).not.toHaveBeenCalled()
    expect(printing.notice).toBe(NOTHING_TO_PRINT)

    await oneTraceShown()
    const next = usePrintingStore()
    await next.printShown()
    expect(next.notice).toBeNull()
    expect(printDialog).toHaveBeenCalledTimes(1)
  })

  it('takes its notice away once the view shows something to print', async () => {
    await oneTraceShown()
    const printing = usePrintingStore()
    useMainViewStore().shown = 'table'
    await printing.printShown()
    expect(printing.notice).toBe(NOTHING_TO_PRINT)
    useMainViewStore().shown = 'trace'
    await flushPromises()
    expect(printing.notice).toBeNull()
  })

  it('says why when the print dialog could not be shown', async () => {
    await oneTraceShown()
    vi.mocked(printDialog).mockRejectedValue('the print channel is not available')
    const printing = usePrintingStore()
    await printing.printShown()
    expect(printing.notice).toBe('Printing failed: the print channel is not available')
  })
})
