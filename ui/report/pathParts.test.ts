import { describe, expect, it } from 'vitest'
import { filesByFolder, pathParts } from './pathParts'

describe('pathParts', () => {
  it.each([
    { path: '/out/Cable 7-summary.csv', parts: ['/', 'out/', 'Cable 7-summary.csv'] },
    { path: 'bare-name.pdf', parts: ['bare-name.pdf'] },
    { path: '/out/folder/', parts: ['/', 'out/', 'folder/'] },
    { path: '', parts: [] },
  ])('$path', ({ path, parts }) => {
    expect(pathParts(path)).toEqual(parts)
  })
})

describe('filesByFolder', () => {
  it('names each folder once, in the order of its first file', () => {
    expect(filesByFolder(['/out/a.pdf', '/kept/b.csv', '/out/a.xlsx', 'c.csv'])).toEqual([
      { folder: '/out/', names: ['a.pdf', 'a.xlsx'] },
      { folder: '/kept/', names: ['b.csv'] },
      { folder: '', names: ['c.csv'] },
    ])
  })
})
