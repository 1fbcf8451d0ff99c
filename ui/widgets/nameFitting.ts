import { middleShortened } from './middleShortening'

// File names fitted to their boxes for the whole page: one canvas measures them, and each form
// found is kept, so that a line drawn again as it scrolls back into view measures nothing.

let measuring: CanvasRenderingContext2D | null | undefined

// Forms found, by font, box width and name. A few screenfuls of names is what it serves: past its
// bound it starts again rather than grow with every width a box passed through while resized.
const fitted = new Map<string, string>()
const fittedBound = 4096

// The last box fitted: a box not yet laid out most likely gets the width and font of its neighbours.
let lastFont = ''
let lastWidth = 0

/** The font shorthand of `style`, as a canvas takes it. */
export function fontOf(style: CSSStyleDeclaration): string {
  return `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`
}

/**
 * `name` shortened in the middle (see middleShortened) to `width` pixels of `font`; the whole
 * name when there is no width to fit (a box not laid out) or no way to measure.
 */
export function fittedName(name: string, font: string, width: number): string {
  if (width <= 0) return name
  lastFont = font
  lastWidth = width
  const key = `${font}\n${width}\n${name}`
  const known = fitted.get(key)
  if (known !== undefined) return known
  measuring ??= document.createElement('canvas').getContext('2d')
  if (measuring === null) return name
  const context = measuring
  context.font = font
  const shown = middleShortened(name, (candidate) => context.measureText(candidate).width <= width)
  if (fitted.size >= fittedBound) fitted.clear()
  fitted.set(key, shown)
  return shown
}

/**
 * The form a box about to be drawn most likely shows: fitted to the last box's width and font,
 * so that the layout after its first size report has nothing to redo when it is right.
 */
export function likelyFittedName(name: string): string {
  return fittedName(name, lastFont, lastWidth)
}
