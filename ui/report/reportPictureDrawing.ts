// The single report's picture drawn from its page content: the PDF as the batch report draws a
// trace's page, in vector pages of real text, and the PNG as those same pages drawn one under
// the other on a canvas. Runs in the picture's worker, or on the page when no worker can.
import type { PageContent } from './batchPageModel'
import { createBatchDocument } from './batchPdfDocument'
import { bytesBase64 } from './base64'
import { drawPages, pictureSize } from './pageCanvas'
import { recordPages } from './pageRecording'

export type PictureKind = 'png' | 'pdf'

async function pdfBytes(content: PageContent): Promise<Uint8Array> {
  const document = await createBatchDocument()
  document.addPage(content)
  return new Uint8Array(document.finish())
}

// The canvas is emptied once encoded: its pixels (some 14 MB a page) are given back at once.
async function pngBytes(content: PageContent): Promise<Uint8Array> {
  const pages = await recordPages(content)
  const { width, height } = pictureSize(pages.length)
  const canvas = new OffscreenCanvas(width, height)
  try {
    const context = canvas.getContext('2d')
    if (context == null) throw new Error('the report picture has no canvas to be drawn on')
    drawPages(context, pages)
    const png = await canvas.convertToBlob({ type: 'image/png' })
    return new Uint8Array(await png.arrayBuffer())
  } finally {
    canvas.width = 0
    canvas.height = 0
  }
}

/** The picture's bytes in bare base64, as the native writer takes them. */
export async function reportPictureBase64(kind: PictureKind, content: PageContent): Promise<string> {
  return bytesBase64(kind === 'pdf' ? await pdfBytes(content) : await pngBytes(content))
}
