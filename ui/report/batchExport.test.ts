import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { traceSamples } from '../rules/recordFixtures'
import type { TableEntry } from '../rules/traceTable'
import { answerDataFetches } from '../store/testDataFetch'
import { batchEntries, batchRecords, pairA, passing, tableRow, unreadable } from './batchFixtures'
import {
  batchDestinations,
  batchStem,
  defaultBatchName,
  runBatchExport,
  type BatchFormat,
  type BatchOutcome,
  type BatchProgress,
} from './batchExport'
import type { BatchPages } from './batchPdf'
import { workspace, workspaceBatchSource } from './fixtures'

// The PDF as the tests want it drawn: page by page, failing, or stopping to wait for a cancel.
const pdf = vi.hoisted(() => ({
  behaviour: 'draw' as 'draw' | 'fail' | 'wait for cancel',
  drawnWith: [] as { records: number; samples: number }[],
}))

vi.mock('./batchPdf', async (original) => {
  const { useFilesStore } = await import('../store/files')
  return {
    ...(await original<typeof import('./batchPdf')>()),
    renderBatchPdf: async ({ entries }: BatchPages, progress: (done: number, total: number) => void, signal: AbortSignal) => {
      const files = useFilesStore()
      pdf.drawnWith.push({ records: files.files.size, samples: files.summaryData.size })
      if (pdf.behaviour === 'fail') throw new Error('the batch PDF worker could not be loaded')
      for (let done = 1; done <= entries.length; done++) {
        if (pdf.behaviour === 'wait for cancel' && done === 2) {
          await new Promise((_, reject) => signal.addEventListener('abort', () => reject(new DOMException('stop', 'AbortError'))))
        }
        progress(done, entries.length)
      }
      return new Blob(['%PDF-batch'])
    },
  }
})

interface NativeFailure {
  command: string
  /** The destination whose command fails. */
  path: string
  text: string
}

// The streamed-export commands with files kept in memory: `temporary` while written, `written`
// once finished. `failing` makes one command of one destination fail.
function installNative(failing: NativeFailure | null = null) {
  const commands: string[] = []
  const destinations = new Map<string, string>()
  const temporary = new Map<string, string>()
  const written = new Map<string, Uint8Array>()
  const postMessage = async (message: string) => {
    const { cmd, args } = JSON.parse(message) as { cmd: string; args: { path?: string; token?: string; dataB64?: string } }
    const path = args.path ?? destinations.get(args.token!)!
    commands.push(`${cmd} ${path.replace(/.*\//, '')}`)
    if (failing?.command === cmd && failing.path === path) throw new Error(failing.text)
    switch (cmd) {
      case 'begin_export': {
        const token = `t${destinations.size + 1}`
        destinations.set(token, path)
        temporary.set(token, '')
        return JSON.stringify(token)
      }
      case 'append_export':
        temporary.set(args.token!, temporary.get(args.token!)! + atob(args.dataB64!))
        return 'null'
      case 'finish_export':
        written.set(path, Uint8Array.from(temporary.get(args.token!)!, (c) => c.charCodeAt(0)))
        temporary.delete(args.token!)
        return 'null'
      default:
        temporary.delete(args.token!)
        return 'null'
    }
  }
  window.webkit = { messageHandlers: { command: { postMessage } } }
  const text = (path: string) => new TextDecoder().decode(written.get(path))
  return { commands, temporary, written, text }
}

// The store with every read trace's record and samples, as after opening them.
function openedWorkspace(entries: TableEntry[] = batchEntries) {
  const paths = entries.flatMap((entry) => (entry.kind === 'trace' ? [entry.row] : [entry.a, entry.b])).filter((row) => row.error == null)
  const files = workspace(Object.fromEntries(paths.map((row) => [row.path, { record: batchRecords.get(row.path), graph: [[0, 1], [1, 0]] as [number, number][] }])))
  for (const row of paths) files.openFiles.add(row.path)
  return files
}

async function run(formats: BatchFormat[], entries = batchEntries, controller = new AbortController()) {
  const progress: BatchProgress[] = []
  const outcome = await runBatchExport({ entries, formats, stem: '/out/Cable 7' }, workspaceBatchSource(), (step) => progress.push(step), controller.signal)
  return { outcome, progress }
}

const allFormats: BatchFormat[] = ['pdf', 'csv', 'xlsx']
const allPaths = ['/out/Cable 7.pdf', '/out/Cable 7-summary.csv', '/out/Cable 7-events.csv', '/out/Cable 7.xlsx']

beforeEach(() => {
  pdf.behaviour = 'draw'
  pdf.drawnWith = []
})

afterEach(() => {
  delete window.webkit
  vi.unstubAllGlobals()
})

describe('batch file names', () => {
  it.each([
    { formats: ['pdf', 'csv', 'xlsx'], names: ['S.pdf', 'S-summary.csv', 'S-events.csv', 'S.xlsx'] },
    { formats: ['xlsx', 'pdf'], names: ['S.pdf', 'S.xlsx'] },
    { formats: ['csv'], names: ['S-summary.csv', 'S-events.csv'] },
    { formats: [], names: [] },
  ] satisfies { formats: BatchFormat[]; names: string[] }[])('$formats give $names', ({ formats, names }) => {
    expect(batchDestinations('/d/S', formats).map((destination) => destination.path)).toEqual(names.map((name) => `/d/${name}`))
  })

  it.each([
    { chosen: '/d/Cable 7.pdf', stem: '/d/Cable 7' },
    { chosen: '/d/Cable 7.PDF', stem: '/d/Cable 7' },
    { chosen: '/d/Cable 7-summary.csv', stem: '/d/Cable 7' },
    { chosen: '/d/Cable 7-Events.CSV', stem: '/d/Cable 7' },
    { chosen: '/d/Cable 7.csv', stem: '/d/Cable 7.csv' },
    { chosen: '/d/Cable 7.xlsx', stem: '/d/Cable 7' },
    { chosen: '/d/report.2024', stem: '/d/report.2024' },
    { chosen: '/d/.pdf', stem: '/d/.pdf' },
  ])('choosing $chosen gives the stem $stem', ({ chosen, stem }) => {
    expect(batchStem(chosen)).toBe(stem)
  })

  it.each([
    { name: 'a shared cable ID names the batch', entries: batchEntries.slice(0, 2), formats: ['pdf', 'csv'], suggested: 'CABLE-1-report.pdf' },
    { name: 'the first chosen file gives the ending', entries: batchEntries.slice(0, 2), formats: ['csv', 'xlsx'], suggested: 'CABLE-1-report-summary.csv' },
    { name: 'a trace without one gives the plain name', entries: batchEntries, formats: ['xlsx'], suggested: 'cable-report.xlsx' },
    {
      name: 'two cables give the plain name',
      entries: [{ kind: 'trace', row: passing }, { kind: 'trace', row: tableRow('x.sor', { cable_id: 'CABLE-2' }) }],
      formats: ['pdf'],
      suggested: 'cable-report.pdf',
    },
    {
      name: 'a cable ID cannot lead out of the folder',
      entries: [{ kind: 'trace', row: tableRow('x.sor', { cable_id: '../etc/A\\B' }) }],
      formats: ['pdf'],
      suggested: '-etc-A-B-report.pdf',
    },
  ] satisfies { name: string; entries: TableEntry[]; formats: BatchFormat[]; suggested: string }[])('$name', ({ entries, formats, suggested }) => {
    expect(defaultBatchName(entries, formats)).toBe(suggested)
  })
})

describe('runBatchExport', () => {
  it('writes every file beside its destination and puts them all in place only at the end', async () => {
    openedWorkspace()
    const native = installNative()
    const { outcome, progress } = await run(allFormats)
    expect(outcome).toEqual({ kind: 'saved', paths: allPaths })
    const finishes = native.commands.filter((command) => command.startsWith('finish_export'))
    expect(native.commands.slice(-4)).toEqual(finishes)
    expect(native.commands.slice(0, 4)).toEqual(allPaths.map((path) => `begin_export ${path.replace('/out/', '')}`))
    expect(native.text('/out/Cable 7.pdf')).toBe('%PDF-batch')
    expect(native.text('/out/Cable 7-summary.csv').split('\n')).toHaveLength(2 + batchEntries.length)
    expect(native.text('/out/Cable 7-events.csv').split('\n')[1]).toBe('"east, 01.sor",1,2042.183,Found event - reflective,0.123,-45.67,0.350')
    expect(native.text('/out/Cable 7.xlsx').slice(0, 2)).toBe('PK')
    expect(progress.filter((step) => step.stage === 'drawing').map((step) => `${step.done} of ${step.total}`)).toEqual(['1 of 4', '2 of 4', '3 of 4', '4 of 4'])
    expect(progress.at(-1)).toEqual({ stage: 'saving', done: 4, total: 4 })
  })

  it('reads the records and samples the store does not hold before it draws, and keeps them', async () => {
    const files = openedWorkspace()
    files.files.delete(pairA.path)
    files.summaryData.delete(passing.path)
    answerDataFetches((command, path) => {
      if (command === 'get_sorfile') return batchRecords.get(path)
      return { graph: [[0, 5], [10, 4]] }
    })
    installNative()
    const { outcome } = await run(['pdf'])
    expect(outcome.kind).toBe('saved')
    expect(pdf.drawnWith).toEqual([{ records: 4, samples: 4 }])
    expect(files.summaryData.get(passing.path)).toEqual(traceSamples([[0, 5], [10, 4]]))
  })

  it('reads no samples when no PDF is drawn', async () => {
    const files = openedWorkspace()
    files.summaryData.clear()
    const fetches = vi.fn()
    vi.stubGlobal('fetch', fetches)
    installNative()
    expect((await run(['csv'])).outcome.kind).toBe('saved')
    expect(fetches).not.toHaveBeenCalled()
  })

  it('fails naming the trace that cannot be read, before any file is begun', async () => {
    const files = openedWorkspace()
    files.files.delete(passing.path)
    answerDataFetches(() => {
      throw 'Unable to retrieve SOR data for path'
    })
    const native = installNative()
    const { outcome } = await run(allFormats)
    expect(outcome).toEqual({ kind: 'failed', path: null, error: 'east, 01.sor: Unable to retrieve SOR data for path', saved: [] })
    expect(native.commands).toEqual([])
  })

  it.each([
    {
      name: 'a destination cannot be created',
      failing: { command: 'begin_export', path: '/out/Cable 7-events.csv', text: 'Failed to create file: Permission denied (os error 13)' },
      aborted: ['Cable 7.pdf', 'Cable 7-summary.csv'],
    },
    {
      name: 'a file cannot be written',
      failing: { command: 'append_export', path: '/out/Cable 7.xlsx', text: 'Failed to write file: No space left on device (os error 28)' },
      aborted: ['Cable 7.pdf', 'Cable 7-summary.csv', 'Cable 7-events.csv', 'Cable 7.xlsx'],
    },
  ])('leaves every destination as it was when $name', async ({ failing, aborted }) => {
    openedWorkspace()
    const native = installNative(failing)
    const { outcome } = await run(allFormats)
    expect(outcome).toEqual({ kind: 'failed', path: failing.path, error: failing.text, saved: [] })
    expect(native.written.size).toBe(0)
    expect(native.temporary.size).toBe(0)
    expect(native.commands.filter((command) => command.startsWith('abort_export')).map((command) => command.slice(13)).sort()).toEqual(aborted.sort())
  })

  it('leaves every destination as it was when the PDF cannot be drawn', async () => {
    openedWorkspace()
    pdf.behaviour = 'fail'
    const native = installNative()
    const { outcome } = await run(allFormats)
    expect(outcome).toEqual({ kind: 'failed', path: '/out/Cable 7.pdf', error: 'the batch PDF worker could not be loaded', saved: [] })
    expect([native.written.size, native.temporary.size]).toEqual([0, 0])
  })

  it('stops at a cancel while drawing and drops every file', async () => {
    openedWorkspace()
    pdf.behaviour = 'wait for cancel'
    const native = installNative()
    const controller = new AbortController()
    const progress: BatchProgress[] = []
    const running = runBatchExport({ entries: batchEntries, formats: allFormats, stem: '/out/Cable 7' }, workspaceBatchSource(), (step) => {
      progress.push(step)
      if (step.stage === 'drawing' && step.done === 1) setTimeout(() => controller.abort(), 0)
    }, controller.signal)
    await expect(running).resolves.toEqual({ kind: 'cancelled' } satisfies BatchOutcome)
    expect([native.written.size, native.temporary.size]).toEqual([0, 0])
    expect(native.commands.some((command) => command.startsWith('finish_export'))).toBe(false)
  })

  it('begins nothing when cancelled before it starts', async () => {
    openedWorkspace()
    const native = installNative()
    const controller = new AbortController()
    controller.abort()
    expect((await run(allFormats, batchEntries, controller)).outcome).toEqual({ kind: 'cancelled' })
    expect(native.commands).toEqual([])
  })

  it('names the files already in place when putting a later one in place fails', async () => {
    openedWorkspace()
    const failing = { command: 'finish_export', path: '/out/Cable 7-events.csv', text: 'Failed to write file: Input/output error (os error 5)' }
    const native = installNative(failing)
    const { outcome } = await run(allFormats)
    expect(outcome).toEqual({ kind: 'failed', path: failing.path, error: failing.text, saved: ['/out/Cable 7.pdf', '/out/Cable 7-summary.csv'] })
    expect([...native.written.keys()]).toEqual(['/out/Cable 7.pdf', '/out/Cable 7-summary.csv'])
    expect(native.commands.at(-1)).toBe('abort_export Cable 7.xlsx')
  })

  it('exports a trace that could not be read as its summary line alone', async () => {
    openedWorkspace([{ kind: 'trace', row: unreadable }])
    const native = installNative()
    expect((await run(['csv'], [{ kind: 'trace', row: unreadable }])).outcome.kind).toBe('saved')
    expect(native.text('/out/Cable 7-summary.csv').split('\n')[1]).toBe('broken.sor,,,,,,,,,,,,,,Unable to read file,,,,,,')
    expect(native.text('/out/Cable 7-events.csv').split('\n')).toHaveLength(2)
  })
})
