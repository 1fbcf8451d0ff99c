import { describe, expect, it } from 'vitest'
import { defaultExportName, exportFilters } from './exportNames'

describe('defaultExportName', () => {
  it.each([
    { name: 'upper-case extension removed', path: '/data/Span7.SOR', kind: 'png', expected: 'Span7-report.png' },
    { name: 'lower-case extension removed', path: '/data/Span7.sor', kind: 'pdf', expected: 'Span7-report.pdf' },
    { name: 'mixed-case extension removed', path: '/data/Span7.SoR', kind: 'csv', expected: 'Span7-report.csv' },
    { name: 'no extension keeps the whole name', path: '/data/Span7', kind: 'png', expected: 'Span7-report.png' },
    { name: 'other extension kept', path: '/data/Span7.trc', kind: 'png', expected: 'Span7.trc-report.png' },
    { name: 'only the final .sor removed', path: '/data/a.sor.sor', kind: 'png', expected: 'a.sor-report.png' },
    { name: '.sor inside the name kept', path: '/data/a.sorted', kind: 'png', expected: 'a.sorted-report.png' },
    { name: 'Windows separators', path: 'C:\\traces\\Span7.SOR', kind: 'csv', expected: 'Span7-report.csv' },
  ] as const)('$name', ({ path, kind, expected }) => {
    expect(defaultExportName(path, kind)).toBe(expected)
  })
})

describe('exportFilters', () => {
  it('offers one filter per export, named as the dialog shows it', () => {
    expect(exportFilters).toEqual({
      png: { name: 'PNG image', extensions: ['png'] },
      pdf: { name: 'PDF document', extensions: ['pdf'] },
      csv: { name: 'CSV file', extensions: ['csv'] },
    })
  })
})
