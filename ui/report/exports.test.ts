import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mountedChart } from '../analysis/mountedChart'
import { invoke, saveDialog } from '../bridge'
import ReportPage from './ReportPage.vue'
import { outsideReport, revealSavedPath, runExport } from './exports'
import { lastKeyEvent, sorRecord } from '../rules/recordFixtures'
import { useExportStatusStore } from '../store/exportStatus'
import { workspace } from './fixtures'

vi.mock('../bridge', () => ({ invoke: vi.fn(), saveDialog: vi.fn(), errorText: String }))
vi.mock('./reportPdf', () => ({ reportPdf: vi.fn(async () => 'JVBERi0=') }))

// What the report element looked like while it was being rendered.
// The canvas it gave, and what it was asked to encode.
const rendering = vi.hoisted(() => ({
  seen: [] as { style: string; slot: string }[],
  fail: false,
  pngBlob: null as Blob | null,
  jpegBlob: null as Blob | null,
  encodings: [] as [string, number | undefined][],
  canvas: null as { width: number; height: number } | null,
}))
vi.mock('html2canvas', () => ({
  default: vi.fn(async (element: HTMLElement) => {
    rendering.seen.push({
      style: element.getAttribute('style') ?? '',
      slot: element.querySelector('.chart-print-mount')!.innerHTML,
    })
    if (rendering.fail) throw new Error('canvas exploded')
    rendering.canvas = {
      width: 1632,
      height: 2000,
      toBlob: (done: (blob: Blob | null) => void, type: string, quality?: number) => {
        rendering.encodings.push([type, quality])
        done(type === 'image/png' ? rendering.pngBlob : type === 'image/jpeg' ? rendering.jpegBlob : null)
      },
    } as { width: number; height: number }
    return rendering.canvas
  }),
}))

const path = '/traces/Span7.SOR'
const chartImage = 'data:image/png;base64,Q0hBUlQ='
// The end of the fibre at 5105.457 m and no other event.
const withEvents = sorRecord({
  key_events: { number_of_key_events: 1, key_events: [], last_key_event: lastKeyEvent({ event_propogation_time: 250000 }) },
})

let report: ReturnType<typeof mount> | null = null

// The mounted chart as the report reads it: 450 × 300 CSS pixels on screen.
function chartGiving(dataUrl: string) {
  return { getDataURL: vi.fn(() => dataUrl), getWidth: () => 450, getHeight: () => 300 }
}

function openReport(record = sorRecord()) {
  workspace({ [path]: { record } })
  report = mount(ReportPage, { attachTo: document.body })
}

function writes() {
  return vi.mocked(invoke).mock.calls.filter(([cmd]) => cmd === 'save_png').map(([, args]) => args)
}

beforeEach(() => {
  rendering.seen = []
  rendering.fail = false
  rendering.pngBlob = new Blob([new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])], { type: 'image/png' })
  rendering.jpegBlob = new Blob([new Uint8Array([0xff, 0xd8, 0xff])], { type: 'image/jpeg' })
  rendering.encodings = []
  rendering.canvas = null
  setActivePinia(createPinia())
  vi.mocked(invoke).mockResolvedValue(null)
  vi.mocked(saveDialog).mockResolvedValue('/out/report.png')
  mountedChart.value = null
})

afterEach(() => {
  report?.unmount()
  report = null
})

describe('image exports', () => {
  it('renders the report off screen at page width with the chart, then saves bare base64 as PNG', async () => {
    openReport()
    const chart = chartGiving(chartImage)
    mountedChart.value = chart
    await runExport('png')

    // The toolbox and the zoom sliders mean nothing on paper.
    expect(chart.getDataURL).toHaveBeenCalledWith({ pixelRatio: 2, backgroundColor: '#fff', excludeComponents: ['toolbox', 'dataZoom'] })
    expect(rendering.seen).toHaveLength(1)
    expect(rendering.seen[0].style).toMatch(/display: block;.*position: fixed;.*left: -99999px;.*top: 0(px)?;.*width: 816px;.*background: (#fff|rgb\(255, 255, 255\))/)
    const slot = new DOMParser().parseFromString(rendering.seen[0].slot, 'text/html').querySelector('img')!
    expect([slot.className, slot.getAttribute('src'), slot.width, slot.height]).toEqual(['chart-print-image', chartImage, 900, 600])
    const html2canvas = (await import('html2canvas')).default
    expect(vi.mocked(html2canvas).mock.calls[0][1]).toEqual({
      scale: 2,
      backgroundColor: '#fff',
      logging: false,
      useCORS: true,
      ignoreElements: expect.any(Function),
    })

    expect(saveDialog).toHaveBeenCalledWith({ defaultPath: 'Span7-report.png', filters: [{ name: 'PNG image', extensions: ['png'] }] })
    expect(rendering.encodings).toEqual([['image/png', undefined]])
    expect(writes()).toEqual([{ path: '/out/report.png', dataB64: 'iVBORw0KGgo=' }])
    expect(useExportStatusStore().lastSavedPath).toBe('/out/report.png')
    const element = document.querySelector<HTMLElement>('.report-page')!
    expect(element.getAttribute('style') ?? '').toBe('')
    expect(element.querySelector('.chart-print-mount')!.childElementCount).toBe(0)
  })

  it('paginates the image, as JPEG, into a PDF and saves it with its own name and filter', async () => {
    openReport()
    vi.mocked(saveDialog).mockResolvedValue('/out/report.pdf')
    await runExport('pdf')
    const { reportPdf } = await import('./reportPdf')
    expect(rendering.encodings).toEqual([['image/jpeg', 0.95]])
    expect(reportPdf).toHaveBeenCalledWith(rendering.jpegBlob, 1632, 2000)
    expect(saveDialog).toHaveBeenCalledWith({ defaultPath: 'Span7-report.pdf', filters: [{ name: 'PDF document', extensions: ['pdf'] }] })
    expect(writes()).toEqual([{ path: '/out/report.pdf', dataB64: 'JVBERi0=' }])
    expect(useExportStatusStore().lastSavedPath).toBe('/out/report.pdf')
  })

  it('puts the report back and asks for no destination when rendering fails', async () => {
    openReport()
    rendering.fail = true
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {})
    mountedChart.value = chartGiving('data:,')
    await runExport('png')

    const element = document.querySelector<HTMLElement>('.report-page')!
    expect(element.getAttribute('style') ?? '').toBe('')
    expect(element.querySelector('.chart-print-mount')!.childElementCount).toBe(0)
    expect(saveDialog).not.toHaveBeenCalled()
    expect(consoleError).toHaveBeenCalledWith('PNG export failed', expect.any(Error))
  })

  it('asks for no destination when the image cannot be encoded for the PDF', async () => {
    openReport()
    rendering.jpegBlob = null
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {})
    await runExport('pdf')
    const { reportPdf } = await import('./reportPdf')
    expect(reportPdf).not.toHaveBeenCalled()
    expect(saveDialog).not.toHaveBeenCalled()
    expect(consoleError).toHaveBeenCalledWith('PDF export failed', expect.any(Error))
  })

  it.each([
    { kind: 'png', dialog: '/out/report.png' },
    { kind: 'pdf', dialog: '/out/report.pdf' },
    { kind: 'png', dialog: null },
  ] as const)('gives the bitmap back once the $kind export ends (dialog: $dialog)', async ({ kind, dialog }) => {
    openReport()
    vi.mocked(saveDialog).mockResolvedValue(dialog)
    await runExport(kind)
    expect(rendering.canvas).toMatchObject({ width: 0, height: 0 })
  })

  it('ends silently while the current file has no record', async () => {
    workspace({}).setCurrentFile(path)
    report = mount(ReportPage, { attachTo: document.body })
    await runExport('png')
    await runExport('pdf')
    expect(saveDialog).not.toHaveBeenCalled()
  })
})

describe('outsideReport', () => {
  // The page in small: the report inside the analysis view, beside the file list.
  document.head.insertAdjacentHTML('beforeend', '<meta name="fixture">')
  const page = document.createElement('div')
  page.innerHTML = `
    <div class="file-list"><table><tr><td>a.sor</td></tr></table></div>
    <div class="analysis"><canvas></canvas><style>.x {}</style>
      <div class="report-page"><h1>Report</h1><div class="chart-print-mount"></div></div>
    </div>`
  const report = page.querySelector<HTMLElement>('.report-page')!
  const element = (selector: string) => document.querySelector(selector) ?? page.querySelector(selector)!

  it.each([
    { name: 'the file list', selector: '.file-list', left: true },
    { name: 'the on-screen chart', selector: '.analysis > canvas', left: true },
    { name: 'what holds the report', selector: '.analysis', left: false },
    { name: 'the report', selector: '.report-page', left: false },
    { name: "the report's heading", selector: '.report-page h1', left: false },
    { name: "the page's head", selector: 'meta[name=fixture]', left: false },
    { name: 'a style in the body', selector: '.analysis > style', left: false },
  ])('$name: left out $left', ({ selector, left }) => {
    expect(outsideReport(report)(element(selector))).toBe(left)
  })
})

describe('saving', () => {
  it.each([
    { kind: 'png', failure: 'save_png failed' },
    { kind: 'pdf', failure: 'save_pdf failed' },
    { kind: 'csv', failure: 'save_csv failed' },
  ] as const)('a failed $kind write is logged and shown in place of the earlier notice', async ({ kind, failure }) => {
    openReport(withEvents)
    useExportStatusStore().lastSavedPath = '/out/earlier.png'
    vi.mocked(saveDialog).mockResolvedValue('/locked/report')
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {})
    vi.mocked(invoke).mockRejectedValue('Failed to create file: Permission denied (os error 13)')
    await runExport(kind)
    expect(consoleError).toHaveBeenCalledWith(failure, 'Failed to create file: Permission denied (os error 13)')
    expect(useExportStatusStore().lastSavedPath).toBeNull()
    expect(useExportStatusStore().failedExport).toEqual({ path: '/locked/report', error: 'Failed to create file: Permission denied (os error 13)' })
  })

  it('clears a failure when the next export starts and shows its success alone', async () => {
    openReport(withEvents)
    useExportStatusStore().failedExport = { path: '/locked/report.csv', error: 'Failed to create file: Permission denied (os error 13)' }
    vi.mocked(saveDialog).mockResolvedValue('/out/report.csv')
    await runExport('csv')
    expect(useExportStatusStore().failedExport).toBeNull()
    expect(useExportStatusStore().lastSavedPath).toBe('/out/report.csv')
  })

  it.each(['png', 'pdf', 'csv'] as const)('cancelling the %s dialog writes nothing and shows no notice', async (kind) => {
    openReport(withEvents)
    useExportStatusStore().lastSavedPath = '/out/earlier.png'
    useExportStatusStore().failedExport = { path: '/locked/report', error: 'Failed to create file: Permission denied (os error 13)' }
    vi.mocked(saveDialog).mockResolvedValue(null)
    await runExport(kind)
    expect(saveDialog).toHaveBeenCalledTimes(1)
    expect(writes()).toEqual([])
    expect([useExportStatusStore().lastSavedPath, useExportStatusStore().failedExport]).toEqual([null, null])
  })
})

describe('CSV export', () => {
  it('saves the event table as UTF-8 base64', async () => {
    openReport(withEvents)
    vi.mocked(saveDialog).mockResolvedValue('/out/events.csv')
    await runExport('csv')
    expect(saveDialog).toHaveBeenCalledWith({ defaultPath: 'Span7-report.csv', filters: [{ name: 'CSV file', extensions: ['csv'] }] })
    const [write] = writes()
    expect(atob(write.dataB64 as string)).toBe(
      'Event#,Distance (m),Type,Loss (dB),Reflectance (dB),Slope (dB/km)\n' +
        '2,5105.457,End of fibre - non-reflective,0.000,,\n',
    )
    expect(useExportStatusStore().lastSavedPath).toBe('/out/events.csv')
  })

  it('ends silently for a record without key events', async () => {
    openReport(sorRecord({ key_events: null }))
    await runExport('csv')
    expect(saveDialog).not.toHaveBeenCalled()
  })
})

describe('revealSavedPath', () => {
  it('asks the file manager to show the saved file and keeps the notice when that fails', async () => {
    useExportStatusStore().lastSavedPath = '/out/report.png'
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {})
    vi.mocked(invoke).mockRejectedValue('Failed to reveal in Finder: No such file or directory (os error 2)')
    revealSavedPath()
    await flushPromises()
    expect(invoke).toHaveBeenCalledWith('reveal_in_finder', { path: '/out/report.png' })
    expect(consoleError).toHaveBeenCalledWith('Failed to reveal in Finder: No such file or directory (os error 2)')
    expect(useExportStatusStore().lastSavedPath).toBe('/out/report.png')
  })
})
