import { afterEach, describe, expect, it, vi } from 'vitest'
import type { PageContent } from './batchPageModel'
import { reportPictureBase64 } from './reportPictureDrawing'

// Long enough to take two pages.
const page: PageContent = {
  header: { title: 'OTDR Trace Report', byline: 'by Quillon', file: 'long.sor', details: [] },
  sections: [
    {
      kind: 'table',
      heading: 'Link Events',
      columns: [{ title: 'Type', numeric: false, weight: 1 }],
      rows: Array.from({ length: 100 }, (_, index) => [`row ${index}`]),
    },
  ],
}

const bytes = (base64: string) => Buffer.from(base64, 'base64')

// An OffscreenCanvas that takes every drawing call and encodes to a few fixed bytes.
const canvases = vi.hoisted(() => ({ made: [] as { width: number; height: number; texts: string[]; made: number[] }[] }))
class StubCanvas {
  texts: string[] = []
  made: number[]
  constructor(
    public width: number,
    public height: number,
  ) {
    this.made = [width, height]
    canvases.made.push(this)
  }
  getContext() {
    const texts = this.texts
    return new Proxy({}, { get: (_, name) => (name === 'fillText' ? (text: string) => texts.push(text) : () => {}), set: () => true })
  }
  async convertToBlob(options: { type: string }) {
    return new Blob([new Uint8Array([0x89, 0x50, 0x4e, 0x47])], { type: options.type })
  }
}

afterEach(() => {
  canvases.made = []
  vi.unstubAllGlobals()
})

describe('reportPictureBase64', () => {
  it('draws the PDF as vector pages', async () => {
    const pdf = bytes(await reportPictureBase64('pdf', page)).toString('latin1')
    expect(pdf.startsWith('%PDF-')).toBe(true)
    expect(pdf.match(/\/Type \/Page\b/g)).toHaveLength(2)
  })

  it('draws the PNG on a canvas of both pages, encodes it and empties the canvas', async () => {
    vi.stubGlobal('OffscreenCanvas', StubCanvas)
    expect([...bytes(await reportPictureBase64('png', page))]).toEqual([0x89, 0x50, 0x4e, 0x47])
    expect(canvases.made).toHaveLength(1)
    const [canvas] = canvases.made
    expect(canvas.made).toEqual([1632, 2 * 2112])
    expect(canvas.texts).toContain('OTDR Trace Report')
    expect(canvas.texts).toContain('long.sor (continued)')
    expect(canvas.texts).toContain('Page 2 of 2')
    expect([canvas.width, canvas.height]).toEqual([0, 0])
  })
})
