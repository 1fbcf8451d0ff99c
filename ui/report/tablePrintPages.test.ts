import { describe, expect, it } from 'vitest'
import { FILE_LINE_CHARACTERS, printPages, printedRows } from './tablePrintPages'

describe('printPages', () => {
  const rows = (line: number) => line

  it.each([
    { name: 'no lines, no pages', lines: [], pages: [] },
    { name: 'lines that fit one page', lines: [1, 1, 1], pages: [[1, 1, 1]] },
    { name: 'a page full to its last row', lines: [2, 2, 1, 1], pages: [[2, 2], [1, 1]] },
    { name: 'a line that would not fit starts the next page', lines: [3, 2, 1], pages: [[3], [2, 1]] },
    { name: 'a line taller than a page has one to itself', lines: [1, 6, 1], pages: [[1], [6], [1]] },
  ])('$name', ({ lines, pages }) => {
    expect(printPages(lines, rows, 4)).toEqual(pages)
  })
})

describe('printedRows', () => {
  it.each([
    { name: 'a short name', file: 'a.sor', rows: 1 },
    { name: 'a name as long as a line', file: 'x'.repeat(FILE_LINE_CHARACTERS), rows: 1 },
    { name: 'one character more', file: 'x'.repeat(FILE_LINE_CHARACTERS + 1), rows: 2 },
    { name: 'an empty name still takes a row', file: '', rows: 1 },
  ])('$name', ({ file, rows }) => {
    expect(printedRows(file)).toBe(rows)
  })
})
