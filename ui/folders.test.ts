// The page's folders in layers: each imports only the folders beneath it, never a sibling, so
// the tree reads as the architecture. `rules` (plain functions of their inputs), `bridge` (the
// native side's channel) and `widgets` (shared controls) import no other folder; `store` sits
// over rules and bridge; `analysis`, `frame` and `table` over those; `report` over them and
// `analysis`, whose mounted chart the report draws; `page` composes them all.
// The files at the top of ui/ (build facts, type declarations, configuration) import no folder.
import { readdirSync, readFileSync, statSync } from 'node:fs'
import path from 'node:path'
import { describe, expect, it } from 'vitest'

const root = path.dirname(new URL(import.meta.url).pathname)
const base = ['rules', 'bridge', 'widgets', 'styles', '']
const views = [...base, 'store']

const mayImport: Record<string, string[]> = {
  '': [],
  rules: [],
  bridge: [],
  widgets: [],
  styles: [],
  store: ['rules', 'bridge'],
  analysis: views,
  report: [...views, 'analysis'],
  frame: views,
  table: views,
  page: [...views, 'analysis', 'report', 'frame', 'table'],
}

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name)
    if (entry.isDirectory()) return ['node_modules', 'dist', 'public'].includes(entry.name) ? [] : sources(full)
    return /\.(ts|vue)$/.test(entry.name) ? [full] : []
  })
}

// The folder of a file or module path ('' for the top of ui/); "../bridge" names a folder.
function folderOf(modulePath: string): string {
  const [first, ...rest] = path.relative(root, modulePath).split(path.sep)
  const isFolder = rest.length > 0 || statSync(path.join(root, first), { throwIfNoEntry: false })?.isDirectory()
  return isFolder ? first : ''
}

// Static and dynamic imports, and the modules tests replace with vi.mock.
const specifiers = /(?:\bfrom\s*|\bimport\s*\(?\s*|\bvi\.mock\(\s*)'(\.{1,2}\/[^']*)'/g

function crossings(): string[] {
  return sources(root).flatMap((file) => {
    const from = folderOf(file)
    return [...readFileSync(file, 'utf8').matchAll(specifiers)]
      .map((match) => folderOf(path.resolve(path.dirname(file), match[1])))
      .filter((to) => to !== from && !mayImport[from]?.includes(to))
      .map((to) => `${path.relative(root, file)} imports ${to || 'the top of ui/'}`)
  })
}

describe('folders', () => {
  it('import only the layers beneath them', () => {
    expect(crossings()).toEqual([])
  })

  it('are all placed in a layer', () => {
    const folders = new Set(sources(root).map(folderOf))
    expect([...folders].filter((folder) => !(folder in mayImport))).toEqual([])
  })
})
