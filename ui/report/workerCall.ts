// One request to a worker started for it, and its one reply; the worker ends either way.
import { cancelled } from '../bridge'

/**
 * Posts `request` (handing over the `transfer` buffers) and resolves with the worker's first
 * reply. Rejects with "the <name> worker sent a reply that could not be read" or the worker's
 * load error ("the <name> worker could not be loaded" when it gives none), and with an
 * `AbortError` DOMException at once when `signal` aborts. `worker` is made by the caller, since
 * the bundler finds a worker's script only where `new Worker(new URL(...))` is written out.
 */
export function workerCall<Reply>(
  worker: Worker,
  name: string,
  request: unknown,
  transfer: Transferable[] = [],
  signal?: AbortSignal,
): Promise<Reply> {
  let onAbort = () => {}
  return new Promise<Reply>((resolve, reject) => {
    if (signal?.aborted) throw cancelled()
    onAbort = () => reject(cancelled())
    signal?.addEventListener('abort', onAbort)
    worker.addEventListener('message', (event: MessageEvent<Reply>) => resolve(event.data))
    worker.addEventListener('messageerror', () => reject(new Error(`the ${name} worker sent a reply that could not be read`)))
    worker.addEventListener('error', (event) => reject(new Error(event.message || `the ${name} worker could not be loaded`)))
    worker.postMessage(request, transfer)
  }).finally(() => {
    signal?.removeEventListener('abort', onAbort)
    worker.terminate()
  })
}
