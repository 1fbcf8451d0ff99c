// Work the batch does on the page's thread over every entry or row, done a slice at a time: a
// whole cable's events or CSV lines worked out in one go would hold the window still for longer
// than a frame.
import { cancelled } from '../bridge'

/** How long one slice may hold the page's thread before the window gets its turn. */
export const SLICE_MS = 8

function nextTask(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0))
}

/**
 * `work` over each item, in order, with a pause for the window whenever a slice has run for
 * `SLICE_MS`. Rejects with an `AbortError` DOMException once `signal` aborts, at the next pause.
 */
export async function mapInSlices<Item, Result>(
  items: readonly Item[],
  work: (item: Item) => Result,
  signal: AbortSignal,
): Promise<Result[]> {
  if (signal.aborted) throw cancelled()
  const results: Result[] = []
  let sliceStart = performance.now()
  for (const item of items) {
    if (performance.now() - sliceStart >= SLICE_MS) {
      await nextTask()
      if (signal.aborted) throw cancelled()
      sliceStart = performance.now()
    }
    results.push(work(item))
  }
  return results
}
