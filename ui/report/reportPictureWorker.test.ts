import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import type { PageContent } from './batchPageModel'
import { reportPictureBase64 } from './reportPictureDrawing'
import type { PictureReply, PictureRequest } from './reportPictureMessages'

vi.mock('./reportPictureDrawing', () => ({ reportPictureBase64: vi.fn() }))

// The worker's scope is the test's global scope: requests arrive as its message events and
// replies leave through its postMessage.
const replies: PictureReply[] = []

const page: PageContent = { header: { title: 'OTDR Trace Report', byline: 'by Quillon', file: 'a.sor', details: [] }, sections: [] }

beforeAll(async () => {
  await import('./reportPictureWorker')
})

beforeEach(() => {
  replies.length = 0
  vi.spyOn(self, 'postMessage').mockImplementation((reply: PictureReply) => void replies.push(reply))
})

async function ask(request: PictureRequest): Promise<PictureReply> {
  self.dispatchEvent(new MessageEvent('message', { data: request }))
  await vi.waitFor(() => expect(replies).toHaveLength(1))
  return replies[0]
}

describe('report picture worker', () => {
  it.each(['png', 'pdf'] as const)('answers a %s request with the picture drawn from the page', async (kind) => {
    vi.mocked(reportPictureBase64).mockResolvedValue('UElDVFVSRQ==')
    expect(await ask({ kind, page })).toEqual({ base64: 'UElDVFVSRQ==' })
    expect(reportPictureBase64).toHaveBeenCalledWith(kind, page)
  })

  it('answers with the reason when the picture cannot be drawn', async () => {
    vi.mocked(reportPictureBase64).mockRejectedValue(new Error('the report picture has no canvas to be drawn on'))
    expect(await ask({ kind: 'png', page })).toEqual({ failure: 'Error: the report picture has no canvas to be drawn on' })
  })
})
