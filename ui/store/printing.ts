import { defineStore } from 'pinia'
import { ref, watch } from 'vue'
import { errorText, printDialog } from '../bridge'
import { useFilesStore } from './files'
import { useMainViewStore, type MainView } from './mainView'
import { useTraceTableStore } from './traceTable'

/** What a print puts on paper: the trace's report, the traces compared, or the traces table. */
export type PrintedView = 'report' | 'comparison' | 'table'

/** What the print rule reads of the page. */
export interface ShownState {
  view: MainView
  /** The table's lines as shown (after its filter). */
  tableLines: number
  comparing: boolean
  /** The current trace's record has arrived (a report can be written of it). */
  traceLoaded: boolean
}

/** What is shown and can be printed; null when the view shows nothing worth paper. */
export function printedView(state: ShownState): PrintedView | null {
  if (state.view === 'table') return state.tableLines > 0 ? 'table' : null
  if (state.comparing) return 'comparison'
  return state.traceLoaded ? 'report' : null
}

export const NOTHING_TO_PRINT = 'Nothing to print: open a trace first, then print its report, the traces table or a comparison.'

/**
 * Printing what the main area shows (Ctrl+P): the shell's print dialog when there is something,
 * otherwise a notice saying so, which goes once something can be printed or the user dismisses it.
 */
export const usePrintingStore = defineStore('printing', () => {
  const files = useFilesStore()
  const table = useTraceTableStore()
  const mainView = useMainViewStore()

  const notice = ref<string | null>(null)

  function shown(): PrintedView | null {
    return printedView({
      view: mainView.shown,
      tableLines: table.entries.length,
      comparing: files.isComparing,
      traceLoaded: files.currentData != null,
    })
  }

  watch(shown, (view) => {
    if (view !== null) notice.value = null
  })

  async function printShown(): Promise<void> {
    if (shown() === null) {
      notice.value = NOTHING_TO_PRINT
      return
    }
    notice.value = null
    try {
      await printDialog()
    } catch (error) {
      notice.value = `Printing failed: ${errorText(error)}`
    }
  }

  function dismissNotice(): void {
    notice.value = null
  }

  return { notice, printShown, dismissNotice }
})
