// The web view's script message handlers, through which the page reaches the shell.
// Each handler takes a JSON text and answers with a JSON text, or rejects with an Error
// whose message is the native side's error text.

export interface MessageHandler {
  postMessage(message: string): Promise<unknown>
}

export type HandlerName = 'command' | 'dialog' | 'print' | 'automation' | 'handoff'

declare global {
  interface Window {
    webkit?: { messageHandlers?: Partial<Record<HandlerName, MessageHandler>> }
  }
}

export function messageHandler(name: HandlerName): MessageHandler | undefined {
  return window.webkit?.messageHandlers?.[name]
}

/** The text of a failure, whatever form it arrived in. */
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error)
}

/**
 * Posts `request` to the named handler and parses the JSON reply.
 * Rejects with the error text (a string), never with an Error object.
 */
export async function post<T>(name: HandlerName, request: unknown): Promise<T> {
  const handler = messageHandler(name)
  if (!handler) throw `the ${name} channel is not available`
  let reply: unknown
  try {
    reply = await handler.postMessage(JSON.stringify(request))
  } catch (error) {
    throw errorText(error)
  }
  if (typeof reply !== 'string') throw `the ${name} channel gave no reply`
  return JSON.parse(reply) as T
}
