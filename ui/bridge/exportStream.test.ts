import { afterEach, describe, expect, it } from 'vitest'
import { beginExport } from '.'
import type { ExportBytes } from './exportStream'

interface Call {
  cmd: string
  args: Record<string, unknown>
}

interface Failure {
  command: string
  text: string
}

// The native side's four commands over one destination: appends land in `parts`, the `failing`
// command fails with its text; `onAppend` runs as each append arrives.
function installExports({ failing = null as Failure | null, onAppend = () => {} } = {}) {
  const calls: Call[] = []
  const parts: Uint8Array[] = []
  const postMessage = async (message: string) => {
    const call = JSON.parse(message) as Call
    calls.push(call)
    if (call.cmd === failing?.command) throw new Error(failing.text)
    if (call.cmd === 'begin_export') return '"token-1"'
    if (call.cmd === 'append_export') {
      parts.push(Uint8Array.from(atob(call.args.dataB64 as string), (c) => c.charCodeAt(0)))
      onAppend()
    }
    return 'null'
  }
  window.webkit = { messageHandlers: { command: { postMessage } } }
  const commands = () => calls.map((call) => call.cmd)
  const written = () => new Uint8Array(parts.flatMap((part) => [...part]))
  return { calls, commands, written }
}

afterEach(() => {
  delete window.webkit
})

function pattern(length: number): Uint8Array<ArrayBuffer> {
  return Uint8Array.from({ length }, (_, index) => (index * 7 + (index >> 4)) & 0xff)
}

// Two and a half pieces of bytes that differ from piece to piece.
const chunkBytes = 64
const bytes = pattern(chunkBytes * 2 + chunkBytes / 2)

describe('beginExport', () => {
  // The whole file through one stream, as the batch writes each of its files.
  async function exportWhole(path: string, data: ExportBytes, signal?: AbortSignal): Promise<void> {
    const stream = await beginExport(path, chunkBytes)
    await stream.write(data, signal)
    await stream.finish()
  }

  it.each([
    { name: 'bytes', data: bytes },
    { name: 'a Blob', data: new Blob([bytes]) },
  ])('sends $name in pieces, then finishes', async ({ data }) => {
    const native = installExports()
    await exportWhole('/out/cable.pdf', data)
    expect(native.commands()).toEqual(['begin_export', 'append_export', 'append_export', 'append_export', 'finish_export'])
    expect(native.calls[0].args).toEqual({ path: '/out/cable.pdf' })
    expect(native.calls.slice(1).every((call) => call.args.token === 'token-1')).toBe(true)
    expect(native.written()).toEqual(bytes)
  })

  it('begins and finishes an empty file', async () => {
    const native = installExports()
    await exportWhole('/out/empty.csv', new Uint8Array(0))
    expect(native.commands()).toEqual(['begin_export', 'finish_export'])
  })

  it.each([
    {
      name: 'the temporary file cannot be created',
      failing: { command: 'begin_export', text: 'Failed to create file: Permission denied (os error 13)' },
      commands: ['begin_export'],
    },
    {
      name: 'a piece cannot be written',
      failing: { command: 'append_export', text: 'Failed to write file: No space left on device (os error 28)' },
      commands: ['begin_export', 'append_export', 'abort_export'],
    },
    {
      name: 'the finished file cannot be put in place',
      failing: { command: 'finish_export', text: 'Failed to write file: Input/output error (os error 5)' },
      commands: ['begin_export', 'append_export', 'append_export', 'append_export', 'finish_export'],
    },
  ])('rejects with the native text when $name, and drops the export', async ({ failing, commands }) => {
    const native = installExports({ failing })
    await expect(exportWhole('/out/cable.pdf', bytes)).rejects.toBe(failing.text)
    expect(native.commands()).toEqual(commands)
  })

  it('stops between pieces when cancelled, and drops the export', async () => {
    const controller = new AbortController()
    const native = installExports({ onAppend: () => controller.abort() })
    await expect(exportWhole('/out/cable.pdf', bytes, controller.signal)).rejects.toMatchObject({ name: 'AbortError' })
    expect(native.commands()).toEqual(['begin_export', 'append_export', 'abort_export'])
  })

  it('keeps the written bytes apart until finished, and aborts once only', async () => {
    const native = installExports()
    const stream = await beginExport('/out/cable.xlsx')
    await stream.write(pattern(10))
    await stream.write(pattern(5))
    expect(native.commands()).toEqual(['begin_export', 'append_export', 'append_export'])
    await stream.abort()
    await stream.abort()
    await expect(stream.finish()).rejects.toMatch(/no longer in progress/)
    expect(native.commands()).toEqual(['begin_export', 'append_export', 'append_export', 'abort_export'])
  })

  it('never fails to abort, even when the native side does', async () => {
    const native = installExports({ failing: { command: 'abort_export', text: 'the command channel is not available' } })
    const stream = await beginExport('/out/cable.xlsx')
    await expect(stream.abort()).resolves.toBeUndefined()
    expect(native.commands()).toEqual(['begin_export', 'abort_export'])
  })
})
