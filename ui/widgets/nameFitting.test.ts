import { afterEach, describe, expect, it, vi } from 'vitest'
import { fittedName, likelyFittedName } from './nameFitting'

// A canvas whose every character is 10 px wide in any font, counting what it measures.
function fakeCanvas() {
  const measured: string[] = []
  const context = { font: '', measureText: (text: string) => (measured.push(text), { width: Array.from(text).length * 10 }) }
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(context as unknown as CanvasRenderingContext2D)
  return measured
}

describe('fittedName', () => {
  afterEach(() => vi.restoreAllMocks())

  it('shortens a name to its box and measures it no more for the same box', () => {
    const measured = fakeCanvas()
    expect(fittedName('a5ab43b8_ELMMIL0005_1550.sor', '14px serif', 120)).toBe('a…L0005_1550')
    const first = measured.length
    expect(first).toBeGreaterThan(0)
    expect(fittedName('a5ab43b8_ELMMIL0005_1550.sor', '14px serif', 120)).toBe('a…L0005_1550')
    expect(measured).toHaveLength(first)
    // Another width or font is another fit.
    expect(fittedName('a5ab43b8_ELMMIL0005_1550.sor', '14px serif', 100)).toBe('…0005_1550')
    expect(measured.length).toBeGreaterThan(first)
  })

  it('keeps the whole name for a box not laid out', () => {
    const measured = fakeCanvas()
    expect(fittedName('a5ab43b8_ELMMIL0005_1550.sor', '14px serif', 0)).toBe('a5ab43b8_ELMMIL0005_1550.sor')
    expect(measured).toEqual([])
  })

  it('fits a box not yet laid out to the last box fitted', () => {
    fakeCanvas()
    fittedName('ELMMIL0001_1550.sor', '14px serif', 120)
    expect(likelyFittedName('a5ab43b8_ELMMIL0005_1550.sor')).toBe('a…L0005_1550')
  })
})
