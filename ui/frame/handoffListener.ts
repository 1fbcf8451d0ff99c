import type { Handoff } from '../bridge'

/** What the page does with each handoff. */
export interface HandoffReceiver {
  files(paths: string[]): void
  drag(over: boolean): void
}

// After a failed ask the next waits, longer after each failure in a row, so a broken channel
// costs a log line now and then instead of a spinning loop.
export const FIRST_RETRY_MS = 1000
export const LONGEST_RETRY_MS = 30_000

/**
 * Asks `next` for one handoff after another, each as soon as the last was received, until the
 * returned function is called.
 */
export function listenForHandoffs(next: () => Promise<Handoff>, receive: HandoffReceiver): () => void {
  let stopped = false
  let retryTimer: ReturnType<typeof setTimeout> | undefined

  const pause = (ms: number) =>
    new Promise<void>((resolve) => {
      retryTimer = setTimeout(resolve, ms)
    })

  async function listen() {
    let retryMs = FIRST_RETRY_MS
    while (!stopped) {
      let handoff: Handoff
      try {
        handoff = await next()
      } catch (error) {
        if (stopped) return
        console.error('handoff failed', error)
        await pause(retryMs)
        retryMs = Math.min(retryMs * 2, LONGEST_RETRY_MS)
        continue
      }
      if (stopped) return
      retryMs = FIRST_RETRY_MS
      if (handoff.kind === 'files') receive.files(handoff.paths)
      else receive.drag(handoff.over)
    }
  }

  void listen()
  return () => {
    stopped = true
    clearTimeout(retryTimer)
  }
}
