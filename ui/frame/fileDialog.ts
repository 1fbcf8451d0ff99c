import type { OpenDialogOptions } from '../bridge'

export const SOR_OPEN_OPTIONS: OpenDialogOptions = {
  multiple: true,
  filters: [{ name: 'Bellcore OTDR SOR File', extensions: ['sor'] }],
}

/**
 * The paths to open for what the open dialog answered, in its order: a list of paths, or one
 * path. Cancelling (null) and anything else open nothing.
 */
export function pathsToOpen(result: unknown): string[] {
  if (typeof result === 'string') return [result]
  if (Array.isArray(result) && result.every((path) => typeof path === 'string')) return result
  return []
}
