import { describe, expect, it } from 'vitest'
import { middleShortened, shortenedTo } from './middleShortening'

// A box `width` characters wide, every character one wide.
const fitsIn = (width: number) => (candidate: string) => Array.from(candidate).length <= width

describe('middleShortened', () => {
  it.each([
    { name: 'a name that fits stays whole', text: 'F01.sor', width: 7, shown: 'F01.sor' },
    { name: 'a name one too wide spares its extension first', text: 'ELMMIL0005_1550.sor', width: 18, shown: 'ELMMIL0005_1550…' },
    { name: 'a wide box keeps some of the start', text: 'a5ab43b8_ELMMIL0005_1550.sor', width: 24, shown: 'a5ab…3b8_ELMMIL0005_1550' },
    { name: 'a narrower one keeps the end first', text: 'a5ab43b8_ELMMIL0005_1550.sor', width: 12, shown: 'a…L0005_1550' },
    { name: 'the narrowest keeps the fibre number and wavelength', text: 'a5ab43b8_ELMMIL0005_1550.sor', width: 10, shown: '…0005_1550' },
    { name: 'a name without an extension', text: 'a5ab43b8_ELMMIL0005', width: 11, shown: '…ELMMIL0005' },
    { name: 'a dot at the start is no extension', text: '.hidden', width: 6, shown: '…idden' },
    { name: 'nothing but the ellipsis fits', text: 'a5ab43b8.sor', width: 0, shown: '…' },
    { name: 'characters outside the basic plane are never split', text: '𝔽𝔽𝔽𝔽𝔽𝔽𝔽𝔽𝔽𝔽𝔽𝔽_1550.sor', width: 12, shown: '𝔽…𝔽𝔽𝔽𝔽𝔽_1550' },
  ])('$name', ({ text, width, shown }) => {
    expect(middleShortened(text, fitsIn(width))).toBe(shown)
  })

  it('gives the longest form that fits', () => {
    const text = 'a5ab43b8_ELMMIL0005_1550.sor'
    for (let width = 1; width < text.length; width++) {
      expect(Array.from(middleShortened(text, fitsIn(width)))).toHaveLength(Math.min(width, text.length - 3))
    }
  })

  it('keeps the start and end of a text around the ellipsis', () => {
    expect(shortenedTo('abcdefghijklmn', 11)).toBe('a…efghijklmn')
    expect(shortenedTo('abcdefghij', 10)).toBe('abcdefghij')
  })
})
