// What the page and the report picture's worker say to each other.
import type { PageContent } from './batchPageModel'
import type { PictureKind } from './reportPictureDrawing'

/** The report page as content; its polylines' bytes are handed over, not copied. */
export interface PictureRequest {
  kind: PictureKind
  page: PageContent
}

/** The picture's bytes in bare base64, or why it could not be drawn. */
export type PictureReply = { base64: string } | { failure: string }
