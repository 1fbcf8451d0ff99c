// Files the page writes through the native side's streamed exports: the bytes travel in pieces,
// as base64, into a hidden temporary file beside the destination, which takes the destination's
// name only when finished. A stream that fails or is aborted removes its temporary file, so the
// destination is never left half-written: it keeps its old bytes, or stays absent.
import { invoke } from './invoke'

/**
 * Bytes per append. Passing a message holds the page's thread in proportion to its size: pieces
 * of 256 KiB cost the window at most a frame or two each, where pieces of 1 MiB held it for up
 * to a tenth of a second, in about the same total time.
 */
export const EXPORT_CHUNK_BYTES = 1 << 18

/** What a cancelled export rejects with, here and in the batch that drives it. */
export function cancelled(): DOMException {
  return new DOMException('The export was cancelled.', 'AbortError')
}

export function isAbort(error: unknown): boolean {
  return error instanceof DOMException && error.name === 'AbortError'
}

// A piece of the bytes as bare base64, encoded by the web view rather than in script.
function chunkBase64(chunk: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader()
    reader.onload = () => {
      const dataUrl = reader.result as string
      resolve(dataUrl.slice(dataUrl.indexOf(',') + 1))
    }
    reader.onerror = () => reject(reader.error?.message ?? 'the export could not be read for saving')
    reader.readAsDataURL(chunk)
  })
}

/** What a stream takes: a Blob as it is, or bytes. */
export type ExportBytes = Blob | ArrayBuffer | Uint8Array<ArrayBuffer>

/**
 * One export in progress. Every failure is the native side's error text (a string), except a
 * cancelled write, which rejects with an `AbortError` DOMException. After a failure, a
 * cancellation or `abort()`, the export is over and its temporary file gone.
 */
export interface ExportStream {
  readonly path: string
  /** Appends the bytes in pieces; stops between pieces, and aborts the export, once `signal` aborts. */
  write(data: ExportBytes, signal?: AbortSignal): Promise<void>
  /** Puts the bytes written under the destination's name. */
  finish(): Promise<void>
  /** Drops the export; never fails. */
  abort(): Promise<void>
}

/** Starts an export to `path`, written `chunkBytes` at a time; rejects with the native text when its temporary file cannot be created. */
export async function beginExport(path: string, chunkBytes = EXPORT_CHUNK_BYTES): Promise<ExportStream> {
  const token = await invoke<string>('begin_export', { path })
  let over = false

  async function abort(): Promise<void> {
    if (over) return
    over = true
    await invoke<null>('abort_export', { token }).catch((error: unknown) => {
      console.warn('abort_export failed for', path, error)
    })
  }

  function ensureOpen(): void {
    if (over) throw `the export to ${path} is no longer in progress`
  }

  async function write(data: ExportBytes, signal?: AbortSignal): Promise<void> {
    ensureOpen()
    const blob = data instanceof Blob ? data : new Blob([data])
    try {
      for (let start = 0; start < blob.size; start += chunkBytes) {
        if (signal?.aborted) throw cancelled()
        const dataB64 = await chunkBase64(blob.slice(start, start + chunkBytes))
        if (signal?.aborted) throw cancelled()
        await invoke<null>('append_export', { token, dataB64 })
      }
    } catch (error) {
      await abort()
      throw error
    }
  }

  async function finish(): Promise<void> {
    ensureOpen()
    over = true
    await invoke<null>('finish_export', { token })
  }

  return { path, write, finish, abort }
}
