import { describe, expect, it } from 'vitest'
import { drawPages, pictureSize, PICTURE_SCALE, type PictureContext } from './pageCanvas'
import type { RecordedPages, Stroke, TextShape } from './pageRecording'

// A 2D context that notes each call with the state it was made in.
function stubContext() {
  const calls: [string, ...unknown[]][] = []
  let transform = [1, 0, 0, 1, 0, 0]
  const context = {
    fillStyle: '',
    strokeStyle: '',
    lineWidth: 1,
    font: '',
    textAlign: 'start',
    textBaseline: 'alphabetic',
    save: () => calls.push(['save']),
    restore: () => calls.push(['restore']),
    setTransform: (...matrix: number[]) => {
      transform = matrix
      calls.push(['setTransform', ...matrix])
    },
    translate: (x: number, y: number) => calls.push(['translate', x, y]),
    rotate: (angle: number) => calls.push(['rotate', angle]),
    fillRect: (...rect: number[]) => calls.push(['fillRect', context.fillStyle, ...rect]),
    fillText: (text: string, x: number, y: number, maxWidth?: number) =>
      calls.push(['fillText', text, x, y, maxWidth, context.font, context.textAlign, context.fillStyle, transform[5]]),
    beginPath: () => calls.push(['beginPath']),
    moveTo: (x: number, y: number) => calls.push(['moveTo', x, y]),
    lineTo: (x: number, y: number) => calls.push(['lineTo', x, y]),
    closePath: () => calls.push(['closePath']),
    stroke: () => calls.push(['stroke', context.strokeStyle, context.lineWidth]),
    setLineDash: (dash: number[]) => calls.push(['setLineDash', dash]),
  }
  return { context: context as unknown as PictureContext, calls }
}

const plain: Stroke = { colour: '#adb5bd', width: 0.5, dash: [] }

function text(changes: Partial<TextShape>): TextShape {
  return { kind: 'text', text: 'OTDR Trace Report', x: 40, y: 56, align: 'left', angle: 0, bold: false, size: 9, colour: '#212529', width: 120, ...changes }
}

describe('pictureSize', () => {
  it.each([
    { pages: 1, height: 2112 },
    { pages: 3, height: 6336 },
  ])('$pages page(s): the Letter page 1632 pixels wide, each page at full height', ({ pages, height }) => {
    expect(pictureSize(pages)).toEqual({ width: 1632, height })
  })
})

describe('drawPages', () => {
  it('whitens the whole picture and draws each page a page height below the last', () => {
    const { context, calls } = stubContext()
    drawPages(context, [[text({})], [text({ text: 'Page 2 of 2' })]])
    expect(calls[1]).toEqual(['fillRect', '#ffffff', 0, 0, 1632, 4224])
    const transforms = calls.filter(([name]) => name === 'setTransform')
    expect(transforms).toEqual([
      ['setTransform', 1, 0, 0, 1, 0, 0],
      ['setTransform', PICTURE_SCALE, 0, 0, PICTURE_SCALE, 0, 0],
      ['setTransform', PICTURE_SCALE, 0, 0, PICTURE_SCALE, 0, 2112],
    ])
    const written = calls.filter(([name]) => name === 'fillText').map((call) => [call[1], call[8]])
    expect(written).toEqual([['OTDR Trace Report', 0], ['Page 2 of 2', 2112]])
  })

  it.each([
    { name: 'left, normal', shape: text({}), font: '9px Helvetica, Arial, "Liberation Sans", sans-serif', align: 'left' },
    { name: 'right, bold', shape: text({ align: 'right', bold: true, size: 10 }), font: 'bold 10px Helvetica, Arial, "Liberation Sans", sans-serif', align: 'right' },
    { name: 'centred', shape: text({ align: 'center' }), font: '9px Helvetica, Arial, "Liberation Sans", sans-serif', align: 'center' },
  ])('sets a text ($name) at its anchor, in no more than the width the layout gave it', ({ shape, font, align }) => {
    const { context, calls } = stubContext()
    drawPages(context, [[shape]])
    expect(calls).toContainEqual(['translate', 40, 56])
    expect(calls.find(([name]) => name === 'fillText')).toEqual(['fillText', 'OTDR Trace Report', 0, 0, 120, font, align, '#212529', 0])
    expect(calls.some(([name]) => name === 'rotate')).toBe(false)
  })

  it('turns a text at 90 degrees to read upwards', () => {
    const { context, calls } = stubContext()
    drawPages(context, [[text({ text: 'dB', angle: 90 })]])
    expect(calls).toContainEqual(['rotate', -Math.PI / 2])
  })

  it('strokes lines with their colour, width and dashes, closing outlines and skipping a lone point', () => {
    const { context, calls } = stubContext()
    const pages: RecordedPages = [
      [
        { kind: 'line', points: [0, 0, 10, 0, 10, 10], closed: false, stroke: { colour: '#1971c2', width: 0.8, dash: [] } },
        { kind: 'line', points: [1, 1, 5, 1, 5, 5, 1, 5], closed: true, stroke: { ...plain, dash: [2, 2] } },
        { kind: 'line', points: [3, 3], closed: false, stroke: plain },
      ],
    ]
    drawPages(context, pages)
    const drawing = calls.slice(calls.findIndex(([name]) => name === 'setLineDash'))
    expect(drawing).toEqual([
      ['setLineDash', []],
      ['beginPath'],
      ['moveTo', 0, 0],
      ['lineTo', 10, 0],
      ['lineTo', 10, 10],
      ['stroke', '#1971c2', 0.8],
      ['setLineDash', [2, 2]],
      ['beginPath'],
      ['moveTo', 1, 1],
      ['lineTo', 5, 1],
      ['lineTo', 5, 5],
      ['lineTo', 1, 5],
      ['closePath'],
      ['stroke', '#adb5bd', 0.5],
    ])
  })
})
