import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { reportPdfBase64 } from './pdf'
import type { PdfRequest } from './pdfMessages'
import { reportPdf } from './reportPdf'

vi.mock('./pdf', () => ({ reportPdfBase64: vi.fn(async () => 'UEFHRQ==') }))

type Behaviour = 'reply' | 'failure' | 'load error' | 'unreadable reply' | 'no worker'

// Stands in for the browser's Worker: answers the posted request as `behaviour` says.
const workers = vi.hoisted(() => ({
  behaviour: 'reply' as Behaviour,
  started: [] as { url: string; options: WorkerOptions | undefined }[],
  posted: [] as { request: PdfRequest; transfer: Transferable[] }[],
  terminated: 0,
}))

class FakeWorker extends EventTarget {
  constructor(url: URL | string, options?: WorkerOptions) {
    super()
    if (workers.behaviour === 'no worker') throw new DOMException('workers are not allowed', 'SecurityError')
    workers.started.push({ url: String(url), options })
  }

  postMessage(request: PdfRequest, transfer: Transferable[]) {
    workers.posted.push({ request, transfer })
    queueMicrotask(() => {
      if (workers.behaviour === 'reply') this.dispatchEvent(new MessageEvent('message', { data: { pdfBase64: 'V09SS0VS' } }))
      if (workers.behaviour === 'failure') this.dispatchEvent(new MessageEvent('message', { data: { failure: 'Error: bad JPEG' } }))
      if (workers.behaviour === 'load error') this.dispatchEvent(new Event('error'))
      if (workers.behaviour === 'unreadable reply') this.dispatchEvent(new MessageEvent('messageerror'))
    })
  }

  terminate() {
    workers.terminated += 1
  }
}

const jpegBytes = [0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10]
const jpeg = () => new Blob([new Uint8Array(jpegBytes)], { type: 'image/jpeg' })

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

describe('reportPdf', () => {
  it('hands the JPEG bytes to a module worker and returns its PDF', async () => {
    expect(await reportPdf(jpeg(), 1632, 2580)).toBe('V09SS0VS')

    expect(workers.started).toHaveLength(1)
    expect(new URL(workers.started[0].url).pathname).toBe('/report/pdfWorker.ts')
    expect(workers.started[0].options).toEqual({ type: 'module' })
    const [{ request, transfer }] = workers.posted
    expect([...new Uint8Array(request.jpeg)]).toEqual(jpegBytes)
    expect({ width: request.width, height: request.height }).toEqual({ width: 1632, height: 2580 })
    expect(transfer).toEqual([request.jpeg])
    expect(workers.terminated).toBe(1)
    expect(reportPdfBase64).not.toHaveBeenCalled()
  })

  it.each([
    { behaviour: 'failure', reason: 'Error: bad JPEG', terminated: 1 },
    { behaviour: 'load error', reason: 'the PDF worker could not be loaded', terminated: 1 },
    { behaviour: 'unreadable reply', reason: 'the PDF worker sent a reply that could not be read', terminated: 1 },
    { behaviour: 'no worker', reason: 'workers are not allowed', terminated: 0 },
  ] as const)('builds the PDF on the page when the worker brings none ($behaviour)', async ({ behaviour, reason, terminated }) => {
    workers.behaviour = behaviour
    const consoleWarn = vi.spyOn(console, 'warn').mockImplementation(() => {})

    expect(await reportPdf(jpeg(), 1632, 2580)).toBe('UEFHRQ==')

    expect(reportPdfBase64).toHaveBeenCalledWith(new Uint8Array(jpegBytes), 1632, 2580)
    expect(consoleWarn).toHaveBeenCalledWith('PDF worker unavailable, building the PDF on the page:', expect.objectContaining({ message: reason }))
    expect(workers.terminated).toBe(terminated)
  })

  it('fails when the page cannot build the PDF either', async () => {
    workers.behaviour = 'load error'
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    vi.mocked(reportPdfBase64).mockRejectedValueOnce(new Error('out of memory'))
    await expect(reportPdf(jpeg(), 1632, 2580)).rejects.toThrow('out of memory')
  })
})
