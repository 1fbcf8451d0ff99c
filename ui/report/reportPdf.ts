// The report's PDF, built in a worker so that the page stays responsive while jsPDF works; built
// on the page itself when the worker cannot start, load or finish.
import { reportPdfBase64 } from './pdf'
import type { PdfReply, PdfRequest } from './pdfMessages'
import { workerCall } from './workerCall'

// Resolves with the worker's PDF; rejects, with the reason, when it brings none.
async function buildInWorker(request: PdfRequest): Promise<string> {
  const worker = new Worker(new URL('./pdfWorker.ts', import.meta.url), { type: 'module' })
  const reply = await workerCall<PdfReply>(worker, 'PDF', request, [request.jpeg])
  if ('failure' in reply) throw new Error(reply.failure)
  return reply.pdfBase64
}

// The PDF's bytes in base64, from the report image's JPEG and its pixel size. The JPEG's bytes
// are handed to the worker, not copied; the fallback reads them afresh from the blob.
export async function reportPdf(jpeg: Blob, width: number, height: number): Promise<string> {
  try {
    return await buildInWorker({ jpeg: await jpeg.arrayBuffer(), width, height })
  } catch (error) {
    console.warn('PDF worker unavailable, building the PDF on the page:', error)
    return reportPdfBase64(new Uint8Array(await jpeg.arrayBuffer()), width, height)
  }
}
