import { post } from './webkit'

/**
 * Runs one native command. Resolves with its result; rejects with the native side's
 * error text as a string (e.g. "command nope not found").
 */
export function invoke<T>(cmd: string, args: Record<string, unknown>): Promise<T> {
  return post<T>('command', { cmd, args })
}
