// The recorded pages drawn on a canvas, one under the other on white, at the sharpness of the
// report's earlier image: the Letter page's 8.5 inches at 192 pixels to the inch.
import { letterHeightPt, letterWidthPt } from './pdf'
import type { LineShape, RecordedPages, TextShape } from './pageRecording'

/** Pixels across the picture: the page's 816 CSS pixels, twice over. */
export const PICTURE_WIDTH_PX = 1632

/** Pixels per point. */
export const PICTURE_SCALE = PICTURE_WIDTH_PX / letterWidthPt

/** What the drawing needs of a canvas's 2D context, on the page or in a worker. */
export type PictureContext = Pick<
  CanvasRenderingContext2D,
  | 'fillStyle'
  | 'strokeStyle'
  | 'lineWidth'
  | 'font'
  | 'textAlign'
  | 'textBaseline'
  | 'save'
  | 'restore'
  | 'setTransform'
  | 'translate'
  | 'rotate'
  | 'fillRect'
  | 'fillText'
  | 'beginPath'
  | 'moveTo'
  | 'lineTo'
  | 'closePath'
  | 'stroke'
  | 'setLineDash'
>

/** The picture's size in pixels: every page at full height. */
export function pictureSize(pageCount: number): { width: number; height: number } {
  return { width: PICTURE_WIDTH_PX, height: Math.round(pageCount * letterHeightPt * PICTURE_SCALE) }
}

// The PDF's Helvetica where the system has it, else a sans-serif of about its shape.
function font(shape: TextShape): string {
  return `${shape.bold ? 'bold ' : ''}${shape.size}px Helvetica, Arial, "Liberation Sans", sans-serif`
}

function drawText(context: PictureContext, shape: TextShape): void {
  context.save()
  context.translate(shape.x, shape.y)
  if (shape.angle !== 0) context.rotate((-shape.angle * Math.PI) / 180)
  context.font = font(shape)
  context.fillStyle = shape.colour
  context.textAlign = shape.align
  // A wider face is narrowed into the width the layout gave the text.
  context.fillText(shape.text, 0, 0, shape.width)
  context.restore()
}

function drawLine(context: PictureContext, shape: LineShape): void {
  const { points, stroke } = shape
  if (points.length < 4) return
  context.strokeStyle = stroke.colour
  context.lineWidth = stroke.width
  context.setLineDash(stroke.dash)
  context.beginPath()
  context.moveTo(points[0], points[1])
  for (let index = 2; index < points.length; index += 2) context.lineTo(points[index], points[index + 1])
  if (shape.closed) context.closePath()
  context.stroke()
}

/** Draws every page on white into a context of `pictureSize(pages.length)`. */
export function drawPages(context: PictureContext, pages: RecordedPages): void {
  const { width, height } = pictureSize(pages.length)
  context.setTransform(1, 0, 0, 1, 0, 0)
  context.fillStyle = '#ffffff'
  context.fillRect(0, 0, width, height)
  context.textBaseline = 'alphabetic'
  pages.forEach((shapes, index) => {
    context.setTransform(PICTURE_SCALE, 0, 0, PICTURE_SCALE, 0, index * letterHeightPt * PICTURE_SCALE)
    for (const shape of shapes) {
      if (shape.kind === 'text') drawText(context, shape)
      else drawLine(context, shape)
    }
  })
}
