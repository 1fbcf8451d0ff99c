// Pagination of the report image into a US Letter PDF: one long image, shifted up by a page
// height on every further page, so each page shows the next 792 pt slice.
import { base64Payload } from './base64'

export const letterWidthPt = 612
export const letterHeightPt = 792

// The image's height once scaled to the page width.
export function scaledImageHeight(imageWidth: number, imageHeight: number): number {
  return (imageHeight * letterWidthPt) / imageWidth
}

// The vertical placement of the image on each page, first page first.
export function pagePlacements(scaledHeight: number): number[] {
  const placements = [0]
  let y = 0
  for (let remaining = scaledHeight - letterHeightPt; remaining > 0; remaining -= letterHeightPt) {
    y -= letterHeightPt
    placements.push(y)
  }
  return placements
}

// The PDF's bytes in base64, built from the report image (its JPEG bytes and its pixel size).
export async function reportPdfBase64(jpeg: Uint8Array, imageWidth: number, imageHeight: number): Promise<string> {
  const { jsPDF } = await import('jspdf')
  const document = new jsPDF({ orientation: 'portrait', unit: 'pt', format: 'letter' })
  const height = scaledImageHeight(imageWidth, imageHeight)
  pagePlacements(height).forEach((y, page) => {
    if (page > 0) document.addPage()
    // One alias for every page, so the document embeds the image once. A JPEG goes in as its
    // own bytes, neither decoded nor compressed again.
    document.addImage(jpeg, 'JPEG', 0, y, letterWidthPt, height, 'report')
  })
  return base64Payload(document.output('datauristring'))
}
