// The single report's picture, drawn in a worker started for it, so that the window keeps
// drawing frames; drawn on the page itself when the worker cannot start, load or finish.
import type { PageContent } from './batchPageModel'
import { reportPictureBase64, type PictureKind } from './reportPictureDrawing'
import type { PictureReply } from './reportPictureMessages'
import { workerCall } from './workerCall'

// The chart's polylines move to the worker rather than being copied.
function polylineBuffers(page: PageContent): ArrayBuffer[] {
  return page.sections.flatMap((section) => (section.kind === 'chart' ? section.lines.map((line) => line.points.buffer as ArrayBuffer) : []))
}

async function drawInWorker(kind: PictureKind, page: PageContent): Promise<string> {
  const worker = new Worker(new URL('./reportPictureWorker.ts', import.meta.url), { type: 'module' })
  const reply = await workerCall<PictureReply>(worker, 'report picture', { kind, page }, polylineBuffers(page))
  if ('failure' in reply) throw new Error(reply.failure)
  return reply.base64
}

/**
 * The picture's bytes in bare base64. `page` gives the report's content afresh on each call:
 * what was handed to a worker that then failed is no longer the page's to draw.
 */
export async function reportPicture(kind: PictureKind, page: () => PageContent): Promise<string> {
  try {
    return await drawInWorker(kind, page())
  } catch (error) {
    console.warn('Report picture worker unavailable, drawing the picture on the page:', error)
    return reportPictureBase64(kind, page())
  }
}
