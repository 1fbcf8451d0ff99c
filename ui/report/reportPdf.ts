// The report's PDF, built in a worker so that the page stays responsive while jsPDF works; built
// on the page itself when the worker cannot start, load or finish.
import { reportPdfBase64 } from './pdf'
import type { PdfReply, PdfRequest } from './pdfMessages'

// Resolves with the worker's PDF; rejects, with the reason, when it brings none.
function buildInWorker(request: PdfRequest): Promise<string> {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL('./pdfWorker.ts', import.meta.url), { type: 'module' })
    const fail = (reason: string) => {
      worker.terminate()
      reject(new Error(reason))
    }
    worker.addEventListener('message', (event: MessageEvent<PdfReply>) => {
      const reply = event.data
      if ('failure' in reply) {
        fail(reply.failure)
      } else {
        worker.terminate()
        resolve(reply.pdfBase64)
      }
    })
    worker.addEventListener('messageerror', () => fail('the PDF worker sent a reply that could not be read'))
    worker.addEventListener('error', (event) => fail(event.message || 'the PDF worker could not be loaded'))
    worker.postMessage(request, [request.jpeg])
  })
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
