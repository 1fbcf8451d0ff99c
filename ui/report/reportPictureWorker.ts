// Draws and encodes the single report's picture off the page's thread: the page stays
// responsive while jsPDF lays the report out and the canvas is drawn and compressed.
import { reportPictureBase64 } from './reportPictureDrawing'
import type { PictureReply, PictureRequest } from './reportPictureMessages'

async function answer({ kind, page }: PictureRequest): Promise<PictureReply> {
  try {
    return { base64: await reportPictureBase64(kind, page) }
  } catch (error) {
    return { failure: String(error) }
  }
}

const scope = self as unknown as { postMessage(reply: PictureReply): void }

self.addEventListener('message', async (event: MessageEvent<PictureRequest>) => {
  scope.postMessage(await answer(event.data))
})
