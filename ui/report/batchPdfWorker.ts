// Works out and draws the batch report off the page's thread, one page per request, in the order
// they arrive: the page's content (fields, tables, the chart's polylines from the samples) is
// gathered here, so the page only hands over what it holds.
import { createBatchDocument, type BatchDocument } from './batchPdfDocument'
import { requestedPage, type BatchPdfReply, type BatchPdfRequest } from './batchPdfMessages'

const scope = self as unknown as { postMessage(reply: BatchPdfReply, transfer?: Transferable[]): void }

let document: Promise<BatchDocument> | null = null
let pending: Promise<void> = Promise.resolve()

async function answer(request: BatchPdfRequest): Promise<void> {
  try {
    document ??= createBatchDocument()
    const drawing = await document
    if (request.kind === 'finish') {
      const pdf = drawing.finish()
      scope.postMessage({ kind: 'finished', pdf }, [pdf])
    } else {
      drawing.addPage(requestedPage(request))
      scope.postMessage({ kind: 'drawn' })
    }
  } catch (error) {
    scope.postMessage({ kind: 'failure', failure: String(error) })
  }
}

self.addEventListener('message', (event: MessageEvent<BatchPdfRequest>) => {
  pending = pending.then(() => answer(event.data))
})
