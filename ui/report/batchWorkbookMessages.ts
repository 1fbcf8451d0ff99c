// What the page and the batch workbook worker say to each other: the sheets as plain data in,
// the file's bytes or why they could not be written out.
import type { SheetContent } from './workbookWriter'

export interface BatchWorkbookRequest {
  sheets: SheetContent[]
}

export type BatchWorkbookReply = { kind: 'written'; bytes: ArrayBuffer } | { kind: 'failure'; failure: string }
