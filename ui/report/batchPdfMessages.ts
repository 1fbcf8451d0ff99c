// What the page and the batch PDF worker say to each other: the page hands over what one page is
// made from (the cover's figures and verdicts, or a trace's record, samples, annotations and
// verdict, with the settings) and waits for it to be drawn before it hands over the next, then
// asks for the document. The worker works out the page's content itself; so does the page, with
// the same rule, when no worker runs.
import type { PageContent } from './batchPageModel'
import { coverPage, type CoverInput } from './coverPage'
import { tracePage, type TracePageInput } from './tracePageContent'

/** What one page of the batch report is made from. */
export type PageRequest = { kind: 'cover'; input: CoverInput } | { kind: 'trace'; input: TracePageInput }

export type BatchPdfRequest = PageRequest | { kind: 'finish' }

/** `drawn` answers a page; `finished` carries the PDF's bytes; `failure` says why the page could not be drawn. */
export type BatchPdfReply = { kind: 'drawn' } | { kind: 'finished'; pdf: ArrayBuffer } | { kind: 'failure'; failure: string }

/** The content of the page `request` stands for. */
export function requestedPage(request: PageRequest): PageContent {
  return request.kind === 'cover' ? coverPage(request.input) : tracePage(request.input)
}
