import { beforeEach, describe, expect, it, vi } from 'vitest'
import { watch } from 'vue'
import { invoke } from '../bridge'
import { useAnnotationsStore } from './annotations'
import { FILES_IN_FLIGHT, SAMPLES_KEPT_BYTES, useFilesStore } from './files'
import { answer, fail, filledSummary, holdCommands, marker, openAnswered, record, sent, summary } from './testFileCommands'
import { useViewSettingsStore } from './viewSettings'

vi.mock('../bridge', () => ({
  invoke: vi.fn(),
  errorText: (error: unknown) => (error instanceof Error ? error.message : String(error)),
}))
vi.mock('../bridge/traceData', () => ({ fetchLeanRecord: vi.fn(), fetchTraceSamples: vi.fn() }))

let files: ReturnType<typeof useFilesStore>
let annotations: ReturnType<typeof useAnnotationsStore>
let settings: ReturnType<typeof useViewSettingsStore>

beforeEach(() => {
  holdCommands()
  files = useFilesStore()
  annotations = useAnnotationsStore()
  settings = useViewSettingsStore()
})

describe('opening a file', () => {
  it('asks for the record once the open has succeeded, the trace once the file is in, and leaves the current file alone', async () => {
    files.setCurrentFile('/other.sor')
    files.openFile('/t.sor')
    const commands = () => sent().map((call) => [call.cmd, call.args])
    expect(commands()).toEqual([
      ['open_sorfile', { path: '/t.sor' }],
      ['load_annotations', { path: '/t.sor' }],
    ])
    await answer('open_sorfile', '/t.sor', '/t.sor')
    expect(commands()).toEqual([
      ['load_annotations', { path: '/t.sor' }],
      ['get_sorfile', { path: '/t.sor' }],
    ])
    await answer('get_sorfile', '/t.sor', record())
    expect(commands()).toEqual([
      ['load_annotations', { path: '/t.sor' }],
      ['get_summary', { path: '/t.sor' }],
    ])
    expect(files.currentFile).toBe('/other.sor')
  })

  it('stores each result as it arrives', async () => {
    files.openFile('/t.sor')
    await answer('open_sorfile', '/t.sor', '/t.sor')
    expect([...files.openFiles]).toEqual(['/t.sor'])
    await answer('get_sorfile', '/t.sor', record())
    expect(files.files.get('/t.sor')).toEqual(record())
    await answer('get_summary', '/t.sor', summary(0))
    expect(files.summaryData.get('/t.sor')).toEqual(summary(0))
    expect(files.traceHashes.get('/t.sor')).toBe('50c5d1f')
    await answer('load_annotations', '/t.sor', { markers: [marker(5)], cursors: [{ label: 'A', distance_m: 1 }] })
    expect(annotations.markers.get('/t.sor')).toEqual([marker(5)])
    expect(annotations.cursors.get('/t.sor')).toEqual([{ label: 'A', distance_m: 1 }])
    expect(files.loadErrors.size).toBe(0)
  })

  it('keeps one list entry in its first place when a path is opened again', async () => {
    await openAnswered('/a.sor', [1], { markers: [marker(1)], cursors: [] })
    await openAnswered('/b.sor', [2])
    annotations.addMarker('/a.sor', marker(2))
    files.openFile('/a.sor')
    await answer('open_sorfile', '/a.sor', '/a.sor')
    await answer('get_sorfile', '/a.sor', record(15500))
    await answer('load_annotations', '/a.sor', { markers: [marker(9)], cursors: [] })
    expect([...files.files.keys()]).toEqual(['/a.sor', '/b.sor'])
    expect(files.files.get('/a.sor')).toEqual(record(15500))
    expect(annotations.markers.get('/a.sor')).toEqual([marker(9)])
  })
})

describe('opening many files', () => {
  const paths = Array.from({ length: 7 }, (_, i) => `/f${i}.sor`)
  const opened = () => sent('open_sorfile').map((call) => call.args.path)

  /** Answers every command of `path` until it is listed. */
  async function finish(path: string) {
    await answer('open_sorfile', path, path)
    await answer('get_sorfile', path, record())
  }
  const traced = () => sent('get_summary').map((call) => call.args.path)

  it(`reads ${FILES_IN_FLIGHT} files at a time and starts the next in the order asked for`, async () => {
    for (const path of paths) files.openFile(path)
    expect(opened()).toEqual(paths.slice(0, FILES_IN_FLIGHT))
    await answer('open_sorfile', '/f1.sor', '/f1.sor')
    expect(opened()).toHaveLength(FILES_IN_FLIGHT - 1)
    await answer('get_sorfile', '/f1.sor', record())
    expect(opened()).toEqual(['/f0.sor', '/f2.sor', '/f3.sor', '/f4.sor'])
    await fail('open_sorfile', '/f0.sor', 'Unable to read file')
    expect(opened()).toEqual(['/f2.sor', '/f3.sor', '/f4.sor', '/f5.sor'])
    await answer('open_sorfile', '/f2.sor', '/f2.sor')
    await fail('get_sorfile', '/f2.sor', 'No data')
    expect(opened()).toEqual(['/f3.sor', '/f4.sor', '/f5.sor', '/f6.sor'])
    for (const path of paths.slice(3)) await finish(path)
    expect([...files.files.keys()]).toEqual(['/f1.sor', '/f3.sor', '/f4.sor', '/f5.sor', '/f6.sor'])
    expect([...files.loadErrors.keys()]).toEqual(['/f0.sor', '/f2.sor'])
  })

  it(`fetches the traces once every file is in, ${FILES_IN_FLIGHT} at a time in the order opened, a shown one at once`, async () => {
    for (const path of paths) files.openFile(path)
    for (const path of paths.slice(0, 5)) await finish(path)
    files.showTraces(['/f3.sor', '/f6.sor'])
    expect(traced()).toEqual(['/f3.sor'])
    for (const path of paths.slice(5)) await finish(path)
    // /f6.sor, shown before it was opened, is fetched as it opens.
    expect(traced()).toEqual(['/f3.sor', '/f6.sor', '/f0.sor', '/f1.sor', '/f2.sor', '/f4.sor'])
    files.closeFile('/f5.sor')
    await answer('get_summary', '/f1.sor', summary(1))
    await answer('get_summary', '/f4.sor', summary(4))
    expect(traced()).toEqual(['/f3.sor', '/f6.sor', '/f0.sor', '/f2.sor'])
    expect(files.summaryData.get('/f1.sor')).toEqual(summary(1))
  })

  it('never sends a file closed while it waits, and lets the next take the place of one closed in flight', async () => {
    for (const path of paths.slice(0, 6)) files.openFile(path)
    files.closeFile('/f4.sor')
    files.closeFile('/f1.sor')
    expect(opened()).toEqual(['/f0.sor', '/f1.sor', '/f2.sor', '/f3.sor'])
    await answer('open_sorfile', '/f1.sor', '/f1.sor')
    expect(opened()).toEqual(['/f0.sor', '/f2.sor', '/f3.sor', '/f5.sor'])
    for (const path of ['/f0.sor', '/f2.sor', '/f3.sor', '/f5.sor']) await finish(path)
    expect(sent().some((call) => call.args.path === '/f4.sor')).toBe(false)
    expect(files.files.has('/f1.sor')).toBe(false)
  })

  it('counts a batch of files asked for while others are still opening, and ends it when all have arrived', async () => {
    expect(files.openProgress).toBeNull()
    files.openFile('/f0.sor')
    expect(files.openProgress).toEqual({ done: 0, total: 1 })
    for (const path of paths.slice(1, 5)) files.openFile(path)
    expect(files.openProgress).toEqual({ done: 0, total: 5 })
    await finish('/f0.sor')
    await fail('open_sorfile', '/f1.sor', 'Unable to read file')
    expect(files.openProgress).toEqual({ done: 2, total: 5 })
    files.closeFile('/f4.sor')
    files.openFile('/f2.sor')
    expect(files.openProgress).toEqual({ done: 2, total: 4 })
    files.openFile('/f5.sor')
    expect(files.openProgress).toEqual({ done: 2, total: 5 })
    // The opening of /f2.sor asked for before it was asked for again gives its place to /f5.sor.
    await answer('open_sorfile', '/f2.sor', '/f2.sor')
    expect(files.openProgress).toEqual({ done: 2, total: 5 })
    for (const path of ['/f2.sor', '/f3.sor', '/f5.sor']) await finish(path)
    expect(files.openProgress).toBeNull()
    files.openFile('/f6.sor')
    expect(files.openProgress).toEqual({ done: 0, total: 1 })
  })
})

// Traces of which this many fill the bytes held besides those shown and those of a batch.
const SAMPLES_KEPT = 16
const keptLevels = (level: number) => filledSummary(SAMPLES_KEPT_BYTES / Float64Array.BYTES_PER_ELEMENT / SAMPLES_KEPT, level).levels

describe('the traces held', () => {
  const paths = Array.from({ length: SAMPLES_KEPT + 3 }, (_, i) => `/f${i}.sor`)

  it('holds those shown, those fetched for a batch and the last fetched up to the bytes kept, and fetches one shown again', async () => {
    const held = () => paths.filter((path) => files.summaryData.has(path))
    files.showTraces(['/f0.sor'])
    for (const [index, path] of paths.entries()) await openAnswered(path, keptLevels(index))
    expect(held()).toEqual(['/f0.sor', ...paths.slice(-SAMPLES_KEPT)])
    // Every trace was fingerprinted, those let go as well.
    expect(files.traceHashes.size).toBe(paths.length)
    const fetching = files.fetchMissingTraceData('/f1.sor', true)
    await answer('get_summary', '/f1.sor', summary(1))
    await fetching
    files.showTraces(['/f2.sor'])
    await answer('get_summary', '/f2.sor', summary(2))
    expect(held()).toEqual(['/f1.sor', '/f2.sor', ...paths.slice(-SAMPLES_KEPT)])
    // Once the batch is over its trace is one of the recent ones, and the oldest of those goes.
    files.releaseBatchTraces()
    expect(held()).toEqual(['/f1.sor', '/f2.sor', ...paths.slice(-SAMPLES_KEPT + 1)])
  })
})

describe('load errors', () => {
  type Step = [command: string, error: string | null]
  it.each([
    {
      name: 'a file that cannot be opened is listed with the open error, and nothing more is asked',
      steps: [['open_sorfile', 'Unable to parse OTDR file']] as Step[],
      error: 'open_sorfile: Unable to parse OTDR file',
    },
    {
      name: 'a record that decodes but cannot be plotted is listed with the open error',
      steps: [['open_sorfile', 'No data points']] as Step[],
      error: 'open_sorfile: No data points',
    },
    {
      name: 'a trace that fails is listed with its error',
      steps: [['open_sorfile', null], ['get_sorfile', null], ['get_summary', 'No summary']] as Step[],
      error: 'get_summary: No summary',
    },
    {
      name: 'otherwise the first failure to arrive is kept',
      steps: [['open_sorfile', null], ['get_sorfile', 'No data'], ['get_summary', 'No summary']] as Step[],
      error: 'get_sorfile: No data',
    },
  ])('$name', async ({ steps, error }) => {
    files.openFile('/t.sor')
    for (const [command, failure] of steps) {
      if (failure !== null) await fail(command, '/t.sor', failure)
      else await answer(command, '/t.sor', { get_sorfile: record(), get_summary: summary(0) }[command] ?? '/t.sor')
    }
    expect(files.loadErrors.get('/t.sor')).toBe(error)
    expect(sent('get_sorfile')).toEqual([])
    expect(sent('get_summary')).toEqual([])
  })

  it('logs every failure with the command and the path', async () => {
    files.openFile('/t.sor')
    files.openFile('/u.sor')
    await fail('open_sorfile', '/t.sor', 'Unable to parse OTDR file')
    await answer('open_sorfile', '/u.sor', '/u.sor')
    await fail('get_sorfile', '/u.sor', 'No data')
    await fail('get_summary', '/u.sor', 'No summary')
    expect(console.error).toHaveBeenCalledWith('open_sorfile failed for', '/t.sor', 'Unable to parse OTDR file')
    expect(console.error).toHaveBeenCalledWith('get_sorfile failed for', '/u.sor', 'No data')
    expect(console.error).toHaveBeenCalledWith('get_summary failed for', '/u.sor', 'No summary')
  })

  it('clears the error when the file is opened again, and on dismiss', async () => {
    files.openFile('/t.sor')
    await fail('open_sorfile', '/t.sor', 'Unable to parse OTDR file')
    files.openFile('/t.sor')
    expect(files.loadErrors.has('/t.sor')).toBe(false)
    await fail('open_sorfile', '/t.sor', 'Unable to read file')
    files.dismissLoadError('/t.sor')
    expect(files.loadErrors.size).toBe(0)
  })
})

describe('fetching what an earlier fetch left missing', () => {
  async function openWithFailedData(path: string) {
    files.openFile(path)
    await answer('open_sorfile', path, path)
    await fail('get_sorfile', path, 'No data')
    await fail('get_summary', path, 'No summary')
    await answer('load_annotations', path, null)
  }

  it('asks again for the record and, when wanted, the samples, and keeps them', async () => {
    await openWithFailedData('/t.sor')
    const fetching = files.fetchMissingTraceData('/t.sor', true)
    await answer('get_sorfile', '/t.sor', record(15500))
    await answer('get_summary', '/t.sor', summary(3, 2))
    await fetching
    expect(files.files.get('/t.sor')).toEqual(record(15500))
    expect(files.summaryData.get('/t.sor')).toEqual(summary(3, 2))
  })

  it('marks samples fetched late as a duplicate, as samples fetched on opening are', async () => {
    await openAnswered('/a.sor', [3, 2])
    await openWithFailedData('/b.sor')
    const fetching = files.fetchMissingTraceData('/b.sor', true)
    await answer('get_sorfile', '/b.sor', record())
    await answer('get_summary', '/b.sor', summary(3, 2))
    await fetching
    expect(Object.fromEntries(files.duplicates)).toEqual({ '/b.sor': '/a.sor' })
  })

  it('asks for nothing the store holds, and for no samples unless wanted', async () => {
    await openAnswered('/a.sor')
    await files.fetchMissingTraceData('/a.sor', true)
    await openWithFailedData('/b.sor')
    const fetching = files.fetchMissingTraceData('/b.sor', false)
    await answer('get_sorfile', '/b.sor', record())
    await fetching
    expect(sent()).toEqual([])
  })

  it('rejects with the error text, and drops what arrives once the file was closed', async () => {
    await openWithFailedData('/t.sor')
    const failing = expect(files.fetchMissingTraceData('/t.sor', false)).rejects.toBe('No data')
    await fail('get_sorfile', '/t.sor', 'No data')
    await failing
    const late = files.fetchMissingTraceData('/t.sor', true)
    files.closeFile('/t.sor')
    await answer('get_sorfile', '/t.sor', record())
    await answer('get_summary', '/t.sor', summary(1))
    await late
    expect(files.files.has('/t.sor')).toBe(false)
    expect(files.summaryData.has('/t.sor')).toBe(false)
  })
})

describe('trace fingerprints and duplicates', () => {
  it('marks only the newer file, and closing the older one removes the mark', async () => {
    await openAnswered('/a.sor', [1, 2])
    await openAnswered('/b.sor', [1, 2])
    await openAnswered('/c.sor', [1, 2])
    expect(Object.fromEntries(files.duplicates)).toEqual({ '/b.sor': '/a.sor', '/c.sor': '/a.sor' })
    files.closeFile('/a.sor')
    expect(files.duplicates.size).toBe(0)
  })

  it('repeats the search for a re-opened file alone', async () => {
    await openAnswered('/a.sor', [1])
    await openAnswered('/b.sor', [2])
    files.openFile('/b.sor')
    await answer('open_sorfile', '/b.sor', '/b.sor')
    await answer('get_sorfile', '/b.sor', record())
    await answer('get_summary', '/b.sor', summary(1))
    expect(Object.fromEntries(files.duplicates)).toEqual({ '/b.sor': '/a.sor' })
    files.openFile('/a.sor')
    await answer('open_sorfile', '/a.sor', '/a.sor')
    await answer('get_sorfile', '/a.sor', record())
    await answer('get_summary', '/a.sor', summary(1))
    expect(Object.fromEntries(files.duplicates)).toEqual({ '/b.sor': '/a.sor', '/a.sor': '/b.sor' })
  })

  it('leaves the marks untouched when a trace forgotten is fetched again to be shown', async () => {
    const paths = ['/a.sor', ...Array.from({ length: SAMPLES_KEPT + 1 }, (_, i) => `/f${i}.sor`)]
    for (const [index, path] of paths.entries()) await openAnswered(path, keptLevels(index <= 1 ? 1 : index + 10))
    expect(files.summaryData.has('/f0.sor')).toBe(false)
    let changes = 0
    watch(() => files.duplicates, () => (changes += 1), { deep: true, flush: 'sync' })
    files.showTraces(['/f0.sor'])
    await answer('get_summary', '/f0.sor', { step: 1, levels: keptLevels(1) })
    expect(files.summaryData.has('/f0.sor')).toBe(true)
    expect(Object.fromEntries(files.duplicates)).toEqual({ '/f0.sor': '/a.sor' })
    expect(changes).toBe(0)
  })

  it('marks a second empty trace as a duplicate of the first', async () => {
    await openAnswered('/a.sor', [])
    await openAnswered('/b.sor', [])
    expect(files.traceHashes.get('/a.sor')).toBe('811c9dc5')
    expect(files.duplicates.get('/b.sor')).toBe('/a.sor')
  })
})

describe('closing a file', () => {
  it('drops every trace of it and clears the current file', async () => {
    await openAnswered('/original.sor', [1])
    await openAnswered('/a.sor', [1], { markers: [marker(1)], cursors: [{ label: 'A', distance_m: 1 }] })
    await openAnswered('/b.sor', [2])
    files.setCurrentFile('/a.sor')
    files.toggleCompare('/a.sor')
    files.toggleTraceHidden('/a.sor')
    settings.setLaunchPower('/a.sor', 3)
    files.openFile('/a.sor')
    await fail('open_sorfile', '/a.sor', 'Unable to read file')
    expect(files.duplicates.get('/a.sor')).toBe('/original.sor')
    vi.mocked(invoke).mockClear()

    files.closeFile('/a.sor')

    for (const collection of [
      files.openFiles,
      files.files,
      files.summaryData,
      annotations.markers,
      annotations.cursors,
      files.selectedForCompare,
      files.hiddenTraces,
      files.traceHashes,
      files.duplicates,
      settings.launchPowers,
      files.loadErrors,
    ]) {
      expect(collection.has('/a.sor')).toBe(false)
    }
    expect(files.currentFile).toBeNull()
    expect(files.files.has('/b.sor')).toBe(true)
    expect(invoke).not.toHaveBeenCalled()
  })

  it('keeps the current file when another one is closed', async () => {
    await openAnswered('/a.sor')
    await openAnswered('/b.sor')
    files.setCurrentFile('/b.sor')
    files.closeFile('/a.sor')
    expect(files.currentFile).toBe('/b.sor')
  })

  it('drops results that arrive after the file was closed', async () => {
    await openAnswered('/a.sor', [7])
    files.openFile('/b.sor')
    await answer('open_sorfile', '/b.sor', '/b.sor')
    files.closeFile('/b.sor')
    await answer('get_sorfile', '/b.sor', record())
    await fail('load_annotations', '/b.sor', 'Malformed annotations file')
    expect(sent('get_summary')).toEqual([])
    files.openFile('/c.sor')
    files.closeFile('/c.sor')
    await answer('open_sorfile', '/c.sor', '/c.sor')
    expect(sent().filter((call) => call.args.path === '/c.sor').map((call) => call.cmd)).toEqual(['load_annotations'])
    expect(files.openFiles.has('/b.sor')).toBe(false)
    expect(files.files.has('/b.sor')).toBe(false)
    expect(files.traceHashes.has('/b.sor')).toBe(false)
    expect(files.duplicates.size).toBe(0)
    expect(files.loadErrors.size).toBe(0)
  })

  it('applies only the newest opening when a file is closed and opened again in flight', async () => {
    files.openFile('/a.sor')
    files.closeFile('/a.sor')
    files.openFile('/a.sor')
    await fail('open_sorfile', '/a.sor', 'Unable to read file')
    expect(files.loadErrors.size).toBe(0)
    await answer('open_sorfile', '/a.sor', '/a.sor')
    expect(sent('get_sorfile')).toHaveLength(1)
    await answer('get_sorfile', '/a.sor', record(2))
    expect(files.files.get('/a.sor')).toEqual(record(2))
  })
})

describe('selection and settings', () => {
  it('counts compared files; one ticked file is not a comparison', () => {
    files.toggleCompare('/a.sor')
    expect([files.compareCount, files.isComparing]).toEqual([1, false])
    files.toggleCompare('/b.sor')
    expect([files.compareCount, files.isComparing]).toEqual([2, true])
    files.toggleCompare('/a.sor')
    expect([...files.selectedForCompare]).toEqual(['/b.sor'])
    files.clearCompare()
    expect(files.compareCount).toBe(0)
  })

  it('keeps a hidden trace hidden after it is unticked', () => {
    files.toggleCompare('/a.sor')
    files.toggleTraceHidden('/a.sor')
    files.toggleCompare('/a.sor')
    expect(files.hiddenTraces.has('/a.sor')).toBe(true)
    files.toggleTraceHidden('/a.sor')
    expect(files.hiddenTraces.has('/a.sor')).toBe(false)
  })

  it('reads the current file through the getters', async () => {
    expect([files.currentData, files.currentSummaryData]).toEqual([null, null])
    await openAnswered('/t.sor', [4])
    files.setCurrentFile('/t.sor')
    expect(files.currentData).toEqual(record())
    expect(files.currentSummaryData).toEqual(summary(4))
  })
})
