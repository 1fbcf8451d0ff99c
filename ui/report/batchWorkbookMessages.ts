// What the page and the batch workbook worker say to each other: what the sheets are made from in,
// the file's bytes or why they could not be written out.
import type { WorkbookInput } from './batchSheets'

export type BatchWorkbookRequest = WorkbookInput

export type BatchWorkbookReply = { kind: 'written'; bytes: ArrayBuffer } | { kind: 'failure'; failure: string }
