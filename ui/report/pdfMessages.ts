// What the page and the PDF worker say to each other.

// The report image as JPEG bytes (transferred, not copied) and its pixel size.
export interface PdfRequest {
  jpeg: ArrayBuffer
  width: number
  height: number
}

// The PDF's bytes in bare base64, or why jsPDF could not build it.
export type PdfReply = { pdfBase64: string } | { failure: string }
