import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { reportPdfBase64 } from './pdf'
import type { PdfReply } from './pdfMessages'

vi.mock('./pdf', () => ({ reportPdfBase64: vi.fn() }))

// The worker's scope is the test's global scope: requests arrive as its message events and
// replies leave through its postMessage.
const replies: PdfReply[] = []

beforeAll(async () => {
  await import('./pdfWorker')
})

beforeEach(() => {
  replies.length = 0
  vi.spyOn(self, 'postMessage').mockImplementation((reply: PdfReply) => void replies.push(reply))
})

async function ask(jpeg: number[]): Promise<PdfReply> {
  self.dispatchEvent(new MessageEvent('message', { data: { jpeg: new Uint8Array(jpeg).buffer, width: 1632, height: 2580 } }))
  await vi.waitFor(() => expect(replies).toHaveLength(1))
  return replies[0]
}

describe('PDF worker', () => {
  it('answers a request with the PDF built from the JPEG bytes', async () => {
    vi.mocked(reportPdfBase64).mockResolvedValue('JVBERi0=')
    expect(await ask([0xff, 0xd8])).toEqual({ pdfBase64: 'JVBERi0=' })
    expect(reportPdfBase64).toHaveBeenCalledWith(new Uint8Array([0xff, 0xd8]), 1632, 2580)
  })

  it('answers with the reason when jsPDF cannot build the PDF', async () => {
    vi.mocked(reportPdfBase64).mockRejectedValue(new Error('Invalid JPEG file'))
    expect(await ask([0x00])).toEqual({ failure: 'Error: Invalid JPEG file' })
  })
})
