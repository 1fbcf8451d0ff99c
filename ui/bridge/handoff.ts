import { messageHandler, post } from './webkit'

// Paths handed to the app from outside (its command line, a later launch, the file manager, a
// drop onto the window) and the drag going on over the window, as the shell tells them: the page
// asks for the next one and the shell answers once it has something, however long that takes.

export type Handoff = { kind: 'files'; paths: string[] } | { kind: 'drag'; over: boolean }

/** Whether the shell hands anything to this page at all (not in a plain browser or a unit test). */
export function hasHandoffChannel(): boolean {
  return messageHandler('handoff') !== undefined
}

function isHandoff(message: unknown): message is Handoff {
  if (typeof message !== 'object' || message === null) return false
  const { kind, paths, over } = message as Record<string, unknown>
  if (kind === 'drag') return typeof over === 'boolean'
  return kind === 'files' && Array.isArray(paths) && paths.every((path) => typeof path === 'string')
}

/**
 * The next files or drag news from the shell, whenever it comes. Rejects with a text when the
 * channel is missing or fails, or answers something that is neither.
 */
export async function nextHandoff(): Promise<Handoff> {
  const message = await post<unknown>('handoff', { op: 'next' })
  if (!isHandoff(message)) throw `the handoff channel gave an unknown message: ${JSON.stringify(message)}`
  return message
}
