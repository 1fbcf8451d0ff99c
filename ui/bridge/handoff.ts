import { errorText, type MessageHandler } from './webkit'

// Paths handed to the app from outside (its command line, a later launch, the file manager, a
// drop onto the window) and the drag going on over the window, as the shell tells them: the page
// asks for the next one and the shell answers once it has something.

export type Handoff = { kind: 'files'; paths: string[] } | { kind: 'drag'; over: boolean }

// The handoff channel answers only when something arrives, unlike the request/reply channels
// `post` serves, so it is looked up by its own name.
function handoffHandler(): MessageHandler | undefined {
  const handlers: Partial<Record<string, MessageHandler>> | undefined = window.webkit?.messageHandlers
  return handlers?.handoff
}

/** Whether the shell hands anything to this page at all (not in a plain browser or a unit test). */
export function hasHandoffChannel(): boolean {
  return handoffHandler() !== undefined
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
  const handler = handoffHandler()
  if (!handler) throw 'the handoff channel is not available'
  let reply: unknown
  try {
    reply = await handler.postMessage(JSON.stringify({ op: 'next' }))
  } catch (error) {
    throw errorText(error)
  }
  if (typeof reply !== 'string') throw 'the handoff channel gave no reply'
  const message: unknown = JSON.parse(reply)
  if (!isHandoff(message)) throw `the handoff channel gave an unknown message: ${reply}`
  return message
}
