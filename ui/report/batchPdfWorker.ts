// Draws the batch report off the page's thread, one page per request, in the order they arrive.
import { createBatchDocument, type BatchDocument } from './batchPdfDocument'
import type { BatchPdfReply, BatchPdfRequest } from './batchPdfMessages'

const scope = self as unknown as { postMessage(reply: BatchPdfReply, transfer?: Transferable[]): void }

let document: Promise<BatchDocument> | null = null
let pending: Promise<void> = Promise.resolve()

async function answer(request: BatchPdfRequest): Promise<void> {
  try {
    document ??= createBatchDocument()
    const drawing = await document
    if (request.kind === 'page') {
      drawing.addPage(request.page)
      scope.postMessage({ kind: 'drawn' })
    } else {
      const pdf = drawing.finish()
      scope.postMessage({ kind: 'finished', pdf }, [pdf])
    }
  } catch (error) {
    scope.postMessage({ kind: 'failure', failure: String(error) })
  }
}

self.addEventListener('message', (event: MessageEvent<BatchPdfRequest>) => {
  pending = pending.then(() => answer(event.data))
})
