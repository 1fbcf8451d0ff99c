import { describe, expect, it, vi } from 'vitest'
import { pagePlacements, reportPdfBase64, scaledImageHeight } from './pdf'

const calls = vi.hoisted(() => ({ constructed: [] as unknown[], addPage: 0, addImage: [] as unknown[][] }))

vi.mock('jspdf', () => ({
  jsPDF: class {
    constructor(options: unknown) {
      calls.constructed.push(options)
    }
    addPage() {
      calls.addPage += 1
    }
    addImage(...args: unknown[]) {
      calls.addImage.push(args)
    }
    output(kind: string) {
      return kind === 'datauristring' ? 'data:application/pdf;filename=generated.pdf;base64,JVBERi0=' : ''
    }
  },
}))

describe('pagePlacements', () => {
  it.each([
    { name: 'short report', height: 300, expected: [0] },
    { name: 'exactly one page', height: 792, expected: [0] },
    { name: 'just over one page', height: 792.5, expected: [0, -792] },
    { name: 'exactly two pages', height: 1584, expected: [0, -792] },
    { name: '2000 pt report', height: 2000, expected: [0, -792, -1584] },
  ])('$name', ({ height, expected }) => {
    expect(pagePlacements(height)).toEqual(expected)
  })
})

describe('scaledImageHeight', () => {
  it('scales a 1632 px wide image to the 612 pt page width', () => {
    expect(scaledImageHeight(1632, 5333)).toBeCloseTo(2000, 0)
    expect(scaledImageHeight(1632, 3264)).toBe(1224)
  })
})

describe('reportPdfBase64', () => {
  it('places one image on three Letter pages for a 2000 pt report and returns bare base64', async () => {
    const imageHeight = (2000 * 1632) / 612
    const jpeg = new Uint8Array([0xff, 0xd8, 0xff, 0xe0])
    const base64 = await reportPdfBase64(jpeg, 1632, imageHeight)

    expect(calls.constructed).toEqual([{ orientation: 'portrait', unit: 'pt', format: 'letter' }])
    expect(calls.addPage).toBe(2)
    expect(calls.addImage.map((args) => args.slice(0, 6))).toEqual([
      [jpeg, 'JPEG', 0, 0, 612, 2000],
      [jpeg, 'JPEG', 0, -792, 612, 2000],
      [jpeg, 'JPEG', 0, -1584, 612, 2000],
    ])
    // The same alias on every page embeds the image once.
    expect(new Set(calls.addImage.map((args) => args[6])).size).toBe(1)
    expect(base64).toBe('JVBERi0=')
  })
})
