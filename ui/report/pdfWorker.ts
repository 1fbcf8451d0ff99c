// Builds the report's PDF off the page's thread: jsPDF decodes and re-compresses the report
// image synchronously, which would hold the page still for seconds.
import type { PdfReply, PdfRequest } from './pdfMessages'
import { reportPdfBase64 } from './pdf'

async function answer({ png, width, height }: PdfRequest): Promise<PdfReply> {
  try {
    return { pdfBase64: await reportPdfBase64(new Uint8Array(png), width, height) }
  } catch (error) {
    return { failure: String(error) }
  }
}

const scope = self as unknown as { postMessage(reply: PdfReply): void }

self.addEventListener('message', async (event: MessageEvent<PdfRequest>) => {
  scope.postMessage(await answer(event.data))
})
