import { describe, expect, it } from 'vitest'
import { middleShortened, shortenedTo } from './middleShortening'

// A box `width` characters wide, every character one wide.
const fitsIn = (width: number) => (candidate: string) => Array.from(candidate).length <= width

describe('middleShortened', () => {
  it.each([
    { name: 'a name that fits stays whole', text: 'F01.sor', width: 7, shown: 'F01.sor' },
    { name: 'the end, where the fibre is, keeps four in five', text: 'a5ab43b8_ELMMIL0005_1550.sor', width: 24, shown: 'a5ab…ELMMIL0005_1550.sor' },
    { name: 'one character too wide', text: 'ELMMIL0005_1550.sor', width: 18, shown: 'ELM…L0005_1550.sor' },
    { name: 'a narrow box keeps the extension and wavelength', text: 'a5ab43b8_ELMMIL0005_1550.sor', width: 10, shown: 'a…1550.sor' },
    { name: 'nothing but the ellipsis fits', text: 'a5ab43b8.sor', width: 0, shown: '…' },
    { name: 'characters outside the basic plane are never split', text: '𝔽𝔽𝔽𝔽𝔽𝔽_1550.sor', width: 10, shown: '𝔽…1550.sor' },
  ])('$name', ({ text, width, shown }) => {
    expect(middleShortened(text, fitsIn(width))).toBe(shown)
  })

  it('gives the longest form that fits', () => {
    const text = 'a5ab43b8_ELMMIL0005_1550.sor'
    for (let width = 1; width < text.length; width++) {
      expect(Array.from(middleShortened(text, fitsIn(width)))).toHaveLength(width)
    }
  })

  it('keeps the start and end of the name around the ellipsis', () => {
    expect(shortenedTo('abcdefghij', 5)).toBe('a…ghij')
    expect(shortenedTo('abcdefghij', 10)).toBe('abcdefghij')
  })
})
