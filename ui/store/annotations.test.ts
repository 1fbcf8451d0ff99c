import { beforeEach, describe, expect, it, vi } from 'vitest'
import type { Cursor } from '../rules/types'
import { useAnnotationsStore } from './annotations'
import { useFilesStore } from './files'
import { answer, fail, holdCommands, marker, openAnswered, record, sent, summary } from './testFileCommands'
import { savedAnnotations } from './testWorkspace'

vi.mock('../bridge', () => ({
  invoke: vi.fn(),
  errorText: (error: unknown) => (error instanceof Error ? error.message : String(error)),
}))
vi.mock('../bridge/traceData', () => ({ fetchLeanRecord: vi.fn(), fetchTraceSamples: vi.fn() }))

let files: ReturnType<typeof useFilesStore>
let annotations: ReturnType<typeof useAnnotationsStore>

beforeEach(() => {
  holdCommands()
  files = useFilesStore()
  annotations = useAnnotationsStore()
})

describe('reading the sidecar', () => {
  it.each([
    { name: 'null result', loaded: null },
    { name: 'absent fields', loaded: {} },
  ])('gives empty annotation lists for a $name', async ({ loaded }) => {
    await openAnswered('/t.sor', [0], loaded)
    expect(annotations.markers.get('/t.sor')).toEqual([])
    expect(annotations.cursors.get('/t.sor')).toEqual([])
  })
})

describe('writing annotations', () => {
  it('sends the whole set after every change, also for an index out of range', async () => {
    await openAnswered('/t.sor', [0], { markers: [1, 2, 3, 4, 5].map((d) => marker(d)), cursors: [] })
    annotations.updateMarker('/t.sor', 5, { tag: 'x' })
    annotations.removeMarker('/t.sor', -1)
    annotations.removeCursor('/t.sor', 0)
    expect(sent('save_annotations')).toHaveLength(3)
    expect(savedAnnotations('/t.sor')).toEqual({ markers: [1, 2, 3, 4, 5].map((d) => marker(d)), cursors: [] })
  })

  it('sends empty lists for a file without annotations', () => {
    annotations.clearCursors('/new.sor')
    expect(savedAnnotations('/new.sor')).toEqual({ markers: [], cursors: [] })
  })

  it('keeps a loaded marker order until the first add or edit sorts it, stably', async () => {
    await openAnswered('/t.sor', [0], { markers: [marker(30, 'c'), marker(10, 'a')], cursors: [] })
    expect(annotations.markers.get('/t.sor')?.map((m) => m.tag)).toEqual(['c', 'a'])
    annotations.addMarker('/t.sor', marker(10, 'b'))
    expect(annotations.markers.get('/t.sor')?.map((m) => m.tag)).toEqual(['a', 'b', 'c'])
    annotations.updateMarker('/t.sor', 2, { distance_m: 5, note: 'moved' })
    expect(annotations.markers.get('/t.sor')?.map((m) => [m.tag, m.note])).toEqual([
      ['c', 'moved'],
      ['a', ''],
      ['b', ''],
    ])
    annotations.removeMarker('/t.sor', 1)
    expect(savedAnnotations('/t.sor')?.markers.map((m) => m.tag)).toEqual(['c', 'b'])
  })

  it('labels cursors A to Z, then A27, and gives a freed letter again', () => {
    for (let i = 0; i < 26; i++) annotations.addCursor('/t.sor', i * 10)
    annotations.addCursor('/t.sor', 999)
    const labels = annotations.cursors.get('/t.sor')?.map((c) => c.label) ?? []
    expect(labels.slice(0, 3)).toEqual(['A', 'B', 'C'])
    expect(labels.slice(24)).toEqual(['Y', 'Z', 'A27'])
    annotations.removeCursor('/t.sor', 2)
    annotations.addCursor('/t.sor', 5)
    expect(annotations.cursors.get('/t.sor')?.at(-1)).toEqual<Cursor>({ label: 'C', distance_m: 5 })
    annotations.clearCursors('/t.sor')
    expect(annotations.cursors.get('/t.sor')).toEqual([])
  })

  it('logs a failed write and keeps the change in memory', async () => {
    await openAnswered('/t.sor')
    annotations.addCursor('/t.sor', 12)
    await fail('save_annotations', '/t.sor', 'Unable to write annotations file')
    expect(console.error).toHaveBeenCalledWith('Unable to write annotations file')
    expect(annotations.cursors.get('/t.sor')).toEqual([{ label: 'A', distance_m: 12 }])
  })

  it('never writes over a sidecar it could not read, until a reopen reads it', async () => {
    files.openFile('/t.sor')
    await answer('open_sorfile', '/t.sor', '/t.sor')
    await answer('get_sorfile', '/t.sor', record())
    await answer('get_summary', '/t.sor', summary(0))
    await fail('load_annotations', '/t.sor', 'Malformed annotations file')
    expect(files.loadErrors.get('/t.sor')).toBe('load_annotations: Malformed annotations file')

    annotations.addCursor('/t.sor', 10)
    annotations.addMarker('/t.sor', marker(3))
    expect(sent('save_annotations')).toHaveLength(0)
    expect(annotations.cursors.get('/t.sor')).toEqual([{ label: 'A', distance_m: 10 }])

    files.openFile('/t.sor')
    await answer('open_sorfile', '/t.sor', '/t.sor')
    await answer('load_annotations', '/t.sor', { markers: [], cursors: [{ label: 'A', distance_m: 1 }] })
    annotations.addCursor('/t.sor', 20)
    expect(savedAnnotations('/t.sor')).toEqual({
      markers: [],
      cursors: [
        { label: 'A', distance_m: 1 },
        { label: 'B', distance_m: 20 },
      ],
    })
  })

  it.each([
    { name: 'a newly opened file', reopen: false },
    { name: 'a file opened again', reopen: true },
  ])('holds back writes for $name until its sidecar has been read', async ({ reopen }) => {
    const stored = { markers: [marker(3, 'saved')], cursors: [{ label: 'A', distance_m: 1 }] }
    if (reopen) await openAnswered('/t.sor', [0], stored)
    files.openFile('/t.sor')
    await answer('open_sorfile', '/t.sor', '/t.sor')
    await answer('get_sorfile', '/t.sor', record())
    await answer('get_summary', '/t.sor', summary(0))

    annotations.addCursor('/t.sor', 10)
    annotations.addMarker('/t.sor', marker(7, 'early'))
    annotations.removeMarker('/t.sor', 0)
    expect(sent('save_annotations')).toHaveLength(0)

    await answer('load_annotations', '/t.sor', stored)
    expect(annotations.markers.get('/t.sor')).toEqual(stored.markers)
    expect(annotations.cursors.get('/t.sor')).toEqual(stored.cursors)
    expect(sent('save_annotations')).toHaveLength(0)

    annotations.addCursor('/t.sor', 20)
    expect(savedAnnotations('/t.sor')).toEqual({
      markers: stored.markers,
      cursors: [...stored.cursors, { label: 'B', distance_m: 20 }],
    })
  })

  it('keeps an earlier load error over an unreadable sidecar', async () => {
    files.openFile('/t.sor')
    await fail('open_sorfile', '/t.sor', 'Unable to parse OTDR file')
    await fail('load_annotations', '/t.sor', 'Malformed annotations file')
    expect(files.loadErrors.get('/t.sor')).toBe('open_sorfile: Unable to parse OTDR file')
  })
})

describe('the current file', () => {
  it('reads its annotations through the getters', async () => {
    expect([annotations.currentMarkers, annotations.currentCursors]).toEqual([[], []])
    await openAnswered('/t.sor', [4], { markers: [marker(1)], cursors: [] })
    files.setCurrentFile('/t.sor')
    expect(annotations.currentMarkers).toEqual([marker(1)])
    expect(annotations.currentCursors).toEqual([])
  })
})
