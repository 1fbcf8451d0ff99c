// The PNG, PDF and CSV exports of the current file (the CSV of both directions while they are
// shown): draw the picture from the report's content in a worker, or build the CSV in the page,
// ask for a destination, hand the bytes to the native writer. Nothing is written before a path is chosen. The notice shows the saved path, or the
// writer's error when the write fails: a file that was not written must never look saved. Other
// failures go to the console.
import { errorText, invoke, saveDialog } from '../bridge'
import { useBidirectionalStore } from '../store/bidirectional'
import { useExportStatusStore } from '../store/exportStatus'
import { useFilesStore } from '../store/files'
import { useViewSettingsStore } from '../store/viewSettings'
import { utf8Base64 } from './base64'
import { bidirectionalCsv } from './bidirectionalCsv'
import { currentReportInput } from './currentReportPage'
import { eventsCsv } from './csv'
import { defaultExportName, exportFilters, type ExportKind } from './exportNames'
import { reportPicture } from './reportPicture'
import type { PictureKind } from './reportPictureDrawing'
import { tracePage } from './tracePageContent'

function chooseDestination(path: string, kind: ExportKind): Promise<string | null> {
  return saveDialog({ defaultPath: defaultExportName(path, kind), filters: [exportFilters[kind]] })
}

async function writeExport(destination: string, dataB64: string, failureText: string): Promise<void> {
  const status = useExportStatusStore()
  try {
    await invoke<null>('save_png', { path: destination, dataB64 })
    status.lastSavedPath = destination
  } catch (error) {
    console.error(failureText, error)
    status.failedExport = { path: destination, error: errorText(error) }
  }
}

// The report drawn from its content, off the page's thread, before a destination is asked for.
// Nothing while the current file's record has not arrived.
async function exportPicture(path: string, kind: PictureKind): Promise<void> {
  useExportStatusStore().refreshOutputTime()
  const input = currentReportInput()
  if (input == null) return
  const picture = await reportPicture(kind, () => tracePage(input))
  const destination = await chooseDestination(path, kind)
  if (destination == null) return
  await writeExport(destination, picture, `save_${kind} failed`)
}

// The shown pair's table while both directions are shown, else the current file's events.
function shownCsv(path: string): string | null {
  const files = useFilesStore()
  const settings = useViewSettingsStore().values
  const bidirectional = useBidirectionalStore()
  const analysis = bidirectional.isShown ? bidirectional.analysis : null
  if (analysis != null) return bidirectionalCsv(settings, analysis.pathA, analysis.pathB, analysis.result)
  const record = files.files.get(path)
  return record == null ? null : eventsCsv(settings, record)
}

async function exportCsv(path: string): Promise<void> {
  const text = shownCsv(path)
  if (text == null) return
  const destination = await chooseDestination(path, 'csv')
  if (destination == null) return
  await writeExport(destination, utf8Base64(text), 'save_csv failed')
}

const exporters: Record<ExportKind, (path: string) => Promise<void>> = {
  png: (path) => exportPicture(path, 'png'),
  pdf: (path) => exportPicture(path, 'pdf'),
  csv: exportCsv,
}

// Runs one export of the current file. While it is under way further requests are ignored: one
// save dialog at a time, and no second picture drawn beside the first. The earlier export's
// notice goes as this one starts, so that it is never taken for this one's.
export async function runExport(kind: ExportKind): Promise<void> {
  const path = useFilesStore().currentFile
  const status = useExportStatusStore()
  if (path == null || status.exportRunning) return
  status.exportRunning = true
  status.dismissExportNotice()
  try {
    await exporters[kind](path)
  } catch (error) {
    console.error(`${kind.toUpperCase()} export failed`, error)
  } finally {
    status.exportRunning = false
  }
}

// The notice stays whatever the file manager answers.
export function revealSavedPath(): void {
  const path = useExportStatusStore().lastSavedPath
  if (path == null) return
  invoke<null>('reveal_in_finder', { path }).catch((error) => console.error(error))
}
