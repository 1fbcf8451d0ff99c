import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { ChartSection, PageContent } from './batchPageModel'
import { reportPicture } from './reportPicture'
import { reportPictureBase64 } from './reportPictureDrawing'
import type { PictureRequest } from './reportPictureMessages'

vi.mock('./reportPictureDrawing', () => ({ reportPictureBase64: vi.fn(async () => 'UEFHRQ==') }))

type Behaviour = 'reply' | 'failure' | 'load error' | 'unreadable reply' | 'no worker'

// Stands in for the browser's Worker: answers the posted request as `behaviour` says.
const workers = vi.hoisted(() => ({
  behaviour: 'reply' as Behaviour,
  started: [] as { url: string; options: WorkerOptions | undefined }[],
  posted: [] as { request: PictureRequest; transfer: Transferable[] }[],
  terminated: 0,
}))

class FakeWorker extends EventTarget {
  constructor(url: URL | string, options?: WorkerOptions) {
    super()
    if (workers.behaviour === 'no worker') throw new DOMException('workers are not allowed', 'SecurityError')
    workers.started.push({ url: String(url), options })
  }

  postMessage(request: PictureRequest, transfer: Transferable[]) {
    workers.posted.push({ request, transfer })
    queueMicrotask(() => {
      if (workers.behaviour === 'reply') this.dispatchEvent(new MessageEvent('message', { data: { base64: 'V09SS0VS' } }))
      if (workers.behaviour === 'failure') this.dispatchEvent(new MessageEvent('message', { data: { failure: 'Error: no canvas' } }))
      if (workers.behaviour === 'load error') this.dispatchEvent(new Event('error'))
      if (workers.behaviour === 'unreadable reply') this.dispatchEvent(new MessageEvent('messageerror'))
    })
  }

  terminate() {
    workers.terminated += 1
  }
}

// A page with a chart of two traces, made afresh on every call as the export makes it.
function chartPage(): PageContent {
  const axis = { name: 'Distance (m)', min: 0, max: 1, ticks: [] }
  const line = (main: boolean) => ({ label: main ? 'A' : 'B', points: new Float64Array([0, -1, 1, -2]), main })
  return {
    header: { title: 'OTDR Trace Report', byline: 'by Quillon', file: 'a.sor', details: [] },
    sections: [
      { kind: 'note', text: 'a note' },
      { kind: 'chart', x: axis, y: axis, lines: [line(true), line(false)], events: [], markers: [], cursors: [] },
    ],
  }
}

beforeEach(() => {
  workers.behaviour = 'reply'
  workers.started = []
  workers.posted = []
  workers.terminated = 0
  vi.stubGlobal('Worker', FakeWorker)
})

afterEach(() => {
  vi.unstubAllGlobals()
})

describe('reportPicture', () => {
  it.each(['png', 'pdf'] as const)('hands the %s page to a module worker, its polylines moved, and returns its picture', async (kind) => {
    const page = vi.fn(chartPage)
    expect(await reportPicture(kind, page)).toBe('V09SS0VS')

    expect(page).toHaveBeenCalledTimes(1)
    expect(workers.started).toHaveLength(1)
    expect(new URL(workers.started[0].url).pathname).toBe('/report/reportPictureWorker.ts')
    expect(workers.started[0].options).toEqual({ type: 'module' })
    const [{ request, transfer }] = workers.posted
    expect(request.kind).toBe(kind)
    expect(request.page).toBe(page.mock.results[0].value)
    const chart = request.page.sections[1] as ChartSection
    expect(transfer).toHaveLength(2)
    transfer.forEach((buffer, index) => expect(buffer).toBe(chart.lines[index].points.buffer))
    expect(workers.terminated).toBe(1)
    expect(reportPictureBase64).not.toHaveBeenCalled()
  })

  it.each([
    { behaviour: 'failure', reason: 'Error: no canvas', terminated: 1 },
    { behaviour: 'load error', reason: 'the report picture worker could not be loaded', terminated: 1 },
    { behaviour: 'unreadable reply', reason: 'the report picture worker sent a reply that could not be read', terminated: 1 },
    { behaviour: 'no worker', reason: 'workers are not allowed', terminated: 0 },
  ] as const)('draws the picture on the page, from the page made afresh, when the worker brings none ($behaviour)', async ({ behaviour, reason, terminated }) => {
    workers.behaviour = behaviour
    const consoleWarn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const page = vi.fn(chartPage)

    expect(await reportPicture('pdf', page)).toBe('UEFHRQ==')

    expect(page).toHaveBeenCalledTimes(2)
    expect(reportPictureBase64).toHaveBeenCalledWith('pdf', page.mock.results[1].value)
    expect(consoleWarn).toHaveBeenCalledWith('Report picture worker unavailable, drawing the picture on the page:', expect.objectContaining({ message: reason }))
    expect(workers.terminated).toBe(terminated)
  })

  it('fails when the page cannot draw the picture either', async () => {
    workers.behaviour = 'load error'
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    vi.mocked(reportPictureBase64).mockRejectedValueOnce(new Error('out of memory'))
    await expect(reportPicture('png', chartPage)).rejects.toThrow('out of memory')
  })
})
