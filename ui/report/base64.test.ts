import { describe, expect, it } from 'vitest'
import { base64Payload, blobBase64, utf8Base64 } from './base64'

describe('base64Payload', () => {
  it.each([
    { name: 'PNG data URL', url: 'data:image/png;base64,iVBORw0KGgo=', expected: 'iVBORw0KGgo=' },
    { name: 'PDF data URL with a file name', url: 'data:application/pdf;filename=generated.pdf;base64,JVBERi0=', expected: 'JVBERi0=' },
    { name: 'empty payload', url: 'data:image/png;base64,', expected: '' },
  ])('$name', ({ url, expected }) => {
    expect(base64Payload(url)).toBe(expected)
  })
})

describe('utf8Base64', () => {
  it.each([
    { name: 'empty text', text: '', expected: '' },
    { name: 'ASCII with a line feed', text: 'a,b\n', expected: 'YSxiCg==' },
    { name: 'UTF-8 without a byte-order mark', text: 'é—', expected: 'w6nigJQ=' },
  ])('$name', ({ text, expected }) => {
    expect(utf8Base64(text)).toBe(expected)
  })

  it('encodes texts longer than one chunk', () => {
    const text = 'x'.repeat(100_000)
    expect(atob(utf8Base64(text))).toBe(text)
  })
})

describe('blobBase64', () => {
  it.each([
    { name: 'empty blob', bytes: [], expected: '' },
    { name: 'PNG signature', bytes: [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], expected: 'iVBORw0KGgo=' },
  ])('$name', async ({ bytes, expected }) => {
    expect(await blobBase64(new Blob([new Uint8Array(bytes)], { type: 'image/png' }))).toBe(expected)
  })
})
