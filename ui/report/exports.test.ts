import { flushPromises } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { invoke, saveDialog } from '../bridge'
import { revealSavedPath, runExport } from './exports'
import { reportPicture } from './reportPicture'
import { lastKeyEvent, sorRecord } from '../rules/recordFixtures'
import { useExportStatusStore } from '../store/exportStatus'
import { workspace } from './fixtures'

vi.mock('../bridge', () => ({ invoke: vi.fn(), saveDialog: vi.fn(), errorText: String }))
vi.mock('./reportPicture', () => ({ reportPicture: vi.fn() }))

const path = '/traces/Span7.SOR'
// The end of the fibre at 5105.457 m and no other event.
const withEvents = sorRecord({
  key_events: { number_of_key_events: 1, key_events: [], last_key_event: lastKeyEvent({ event_propogation_time: 250000 }) },
})

function openReport(record = sorRecord()) {
  workspace({ [path]: { record } })
}

function writes() {
  return vi.mocked(invoke).mock.calls.filter(([cmd]) => cmd === 'save_png').map(([, args]) => args)
}

beforeEach(() => {
  setActivePinia(createPinia())
  vi.mocked(invoke).mockResolvedValue(null)
  vi.mocked(saveDialog).mockResolvedValue('/out/report.png')
  vi.mocked(reportPicture).mockResolvedValue('iVBORw0KGgo=')
})

describe('picture exports', () => {
  it.each([
    { kind: 'png', name: 'Span7-report.png', filter: { name: 'PNG image', extensions: ['png'] } },
    { kind: 'pdf', name: 'Span7-report.pdf', filter: { name: 'PDF document', extensions: ['pdf'] } },
  ] as const)('draws the current report page as a $kind, then asks where and saves its bare base64', async ({ kind, name, filter }) => {
    openReport(withEvents)
    const asked: string[] = []
    vi.mocked(reportPicture).mockImplementation(async () => {
      asked.push('picture')
      return 'iVBORw0KGgo='
    })
    vi.mocked(saveDialog).mockImplementation(async () => {
      asked.push('destination')
      return `/out/report.${kind}`
    })
    await runExport(kind)

    expect(asked).toEqual(['picture', 'destination'])
    const [[drawnKind, page]] = vi.mocked(reportPicture).mock.calls
    expect(drawnKind).toBe(kind)
    const content = page()
    expect(content.header).toMatchObject({ title: 'OTDR Trace Report', file: 'Span7.SOR' })
    expect(content.header.byline).toMatch(/^by Quillon · v.+ · printed \d{4}-\d{2}-\d{2} \d{2}:\d{2}$/)
    expect(content.sections.some((section) => section.kind === 'table' && section.heading === 'Link Events')).toBe(true)
    expect(saveDialog).toHaveBeenCalledWith({ defaultPath: name, filters: [filter] })
    expect(writes()).toEqual([{ path: `/out/report.${kind}`, dataB64: 'iVBORw0KGgo=' }])
    expect(useExportStatusStore().lastSavedPath).toBe(`/out/report.${kind}`)
  })

  it('asks for no destination when the picture cannot be drawn', async () => {
    openReport()
    vi.mocked(reportPicture).mockRejectedValue(new Error('out of memory'))
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {})
    await runExport('pdf')
    expect(saveDialog).not.toHaveBeenCalled()
    expect(consoleError).toHaveBeenCalledWith('PDF export failed', expect.any(Error))
  })

  it('ignores a second export while the first runs', async () => {
    openReport()
    const first = runExport('png')
    await runExport('pdf')
    await first
    expect(reportPicture).toHaveBeenCalledTimes(1)
    expect(writes()).toEqual([{ path: '/out/report.png', dataB64: 'iVBORw0KGgo=' }])
  })

  it('ends silently while the current file has no record', async () => {
    workspace({}).setCurrentFile(path)
    await runExport('png')
    await runExport('pdf')
    expect(reportPicture).not.toHaveBeenCalled()
    expect(saveDialog).not.toHaveBeenCalled()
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
