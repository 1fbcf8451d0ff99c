// Builds the report's PDF off the page's thread: jsPDF works synchronously, and a long report's
// PDF would otherwise hold the page still while it is assembled and encoded.
import type { PdfReply, PdfRequest } from './pdfMessages'
import { reportPdfBase64 } from './pdf'

async function answer({ jpeg, width, height }: PdfRequest): Promise<PdfReply> {
  try {
    return { pdfBase64: await reportPdfBase64(new Uint8Array(jpeg), width, height) }
  } catch (error) {
    return { failure: String(error) }
  }
}

const scope = self as unknown as { postMessage(reply: PdfReply): void }

self.addEventListener('message', async (event: MessageEvent<PdfRequest>) => {
  scope.postMessage(await answer(event.data))
})
