// Works out the batch workbook's sheets and writes the file off the page's thread: exceljs takes
// about a second for three hundred traces, which would hold the window still.
import type { BatchWorkbookReply, BatchWorkbookRequest } from './batchWorkbookMessages'
import { workbookFile } from './batchSheets'

const scope = self as unknown as { postMessage(reply: BatchWorkbookReply, transfer?: Transferable[]): void }

self.addEventListener('message', async (event: MessageEvent<BatchWorkbookRequest>) => {
  try {
    const bytes = await workbookFile(event.data)
    scope.postMessage({ kind: 'written', bytes: bytes.buffer }, [bytes.buffer])
  } catch (error) {
    scope.postMessage({ kind: 'failure', failure: String(error) })
  }
})
