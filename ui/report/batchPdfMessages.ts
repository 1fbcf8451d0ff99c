// What the page and the batch PDF worker say to each other: the page sends one page's content at
// a time and waits for it to be drawn before it gathers the next, then asks for the document.
import type { PageContent } from './batchPageModel'

export type BatchPdfRequest = { kind: 'page'; page: PageContent } | { kind: 'finish' }

/** `drawn` answers a page; `finished` carries the PDF's bytes; `failure` says why jsPDF could not go on. */
export type BatchPdfReply = { kind: 'drawn' } | { kind: 'finished'; pdf: ArrayBuffer } | { kind: 'failure'; failure: string }
