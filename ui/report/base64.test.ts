import { describe, expect, it } from 'vitest'
import { bytesBase64, utf8Base64 } from './base64'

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

describe('bytesBase64', () => {
  it.each([
    { name: 'no bytes', bytes: [], expected: '' },
    { name: 'PNG signature', bytes: [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], expected: 'iVBORw0KGgo=' },
  ])('$name', ({ bytes, expected }) => {
    expect(bytesBase64(new Uint8Array(bytes))).toBe(expected)
  })
})
