// The PNG, PDF and CSV exports of the current file (the CSV of both directions while they are
// shown): render or build in the page, ask for a destination, hand the bytes to the native
// writer. Nothing is written before a path is chosen. The notice shows the saved path, or the
// writer's error when the write fails: a file that was not written must never look saved. Other
// failures go to the console.
import { nextTick } from 'vue'
import { errorText, invoke, saveDialog } from '../bridge'
import { useBidirectionalStore } from '../store/bidirectional'
import { useExportStatusStore } from '../store/exportStatus'
import { useFilesStore } from '../store/files'
import { useViewSettingsStore } from '../store/viewSettings'
import { mountedChart } from '../analysis/mountedChart'
import { blobBase64, utf8Base64 } from './base64'
import { mountChartImage } from './chartImage'
import { bidirectionalCsv } from './bidirectionalCsv'
import { eventsCsv } from './csv'
import { defaultExportName, exportFilters, type ExportKind } from './exportNames'
import { reportPdf } from './reportPdf'

// US Letter width at 96 CSS pixels per inch.
const letterWidthPx = 816

const inlineProperties = ['display', 'position', 'left', 'top', 'width', 'background'] as const
type InlineStyle = Record<(typeof inlineProperties)[number], string>

function rememberInlineStyle(element: HTMLElement): InlineStyle {
  const style = element.style
  return { display: style.display, position: style.position, left: style.left, top: style.top, width: style.width, background: style.background }
}

function restoreInlineStyle(element: HTMLElement, saved: InlineStyle): void {
  for (const property of inlineProperties) element.style[property] = saved[property]
}

// Lays the report out at page width, outside the visible window.
function placeOffScreen(element: HTMLElement): void {
  Object.assign(element.style, {
    display: 'block',
    position: 'fixed',
    left: '-99999px',
    top: '0',
    width: `${letterWidthPx}px`,
    background: '#fff',
  })
}

// What the renderer copies of the page: the report, what holds it and the page's styles. The
// rest (the file list, the chart, the tables) would only make the copy slow to build and lay out.
export function outsideReport(report: HTMLElement): (element: Element) => boolean {
  return (element) =>
    !(element.contains(report) || report.contains(element) || element.closest('head') !== null || element instanceof HTMLStyleElement || element instanceof HTMLLinkElement)
}

// The report as a bitmap at twice its CSS size on white; null when there is no report (the
// current file's record has not arrived). The report's inline style and its chart slot are
// put back afterwards, also when the rendering fails.
export async function renderReportImage(): Promise<HTMLCanvasElement | null> {
  useExportStatusStore().refreshOutputTime()
  await nextTick()
  const report = document.querySelector<HTMLElement>('.report-page')
  if (report == null) return null
  const slot = report.querySelector<HTMLElement>('.chart-print-mount')
  const chart = mountedChart.value
  const saved = rememberInlineStyle(report)
  try {
    if (chart != null && slot != null) {
      await mountChartImage(slot, chart)
    }
    placeOffScreen(report)
    const { default: html2canvas } = await import('html2canvas')
    return await html2canvas(report, { scale: 2, backgroundColor: '#fff', logging: false, useCORS: true, ignoreElements: outsideReport(report) })
  } finally {
    restoreInlineStyle(report, saved)
    slot?.replaceChildren()
  }
}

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

// The canvas encoded by the web view itself, without holding the page while it encodes.
function encodedImage(image: HTMLCanvasElement, type: 'image/png' | 'image/jpeg', quality?: number): Promise<Blob> {
  return new Promise((resolve, reject) => {
    image.toBlob((blob) => (blob == null ? reject(new Error(`the report image could not be encoded as ${type}`)) : resolve(blob)), type, quality)
  })
}

// A bitmap of the report holds some 14 MB until it is collected; emptying it gives them back
// at once, so that exports in a row do not pile them up.
function releaseImage(image: HTMLCanvasElement): void {
  image.width = 0
  image.height = 0
}

// The report as rendered, handed to `use` and released afterwards whatever happens.
async function withReportImage(use: (image: HTMLCanvasElement) => Promise<void>): Promise<void> {
  const image = await renderReportImage()
  if (image == null) return
  try {
    await use(image)
  } finally {
    releaseImage(image)
  }
}

async function exportPng(path: string): Promise<void> {
  await withReportImage(async (image) => {
    const destination = await chooseDestination(path, 'png')
    if (destination == null) return
    await writeExport(destination, await blobBase64(await encodedImage(image, 'image/png')), 'save_png failed')
  })
}

// JPEG at this quality keeps the report's text and lines as sharp as the page shows them, and
// the PDF takes its bytes as they are; a PNG would have to be decoded and compressed anew.
const pdfImageQuality = 0.95

async function exportPdf(path: string): Promise<void> {
  await withReportImage(async (image) => {
    const pdf = await reportPdf(await encodedImage(image, 'image/jpeg', pdfImageQuality), image.width, image.height)
    const destination = await chooseDestination(path, 'pdf')
    if (destination == null) return
    await writeExport(destination, pdf, 'save_pdf failed')
  })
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
  png: exportPng,
  pdf: exportPdf,
  csv: exportCsv,
}

// Runs one export of the current file. While it is under way further requests are ignored: a
// second rendering would remember the first one's off-screen style and put that back. The
// earlier export's notice goes as this one starts, so that it is never taken for this one's.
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
