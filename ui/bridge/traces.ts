import { invoke } from './invoke'

/**
 * Tells the native side the page has closed `path`: it forgets the trace and frees its memory,
 * and the trace's data URLs answer 404 from then on. A failure is only logged, since the page
 * has let the file go either way.
 */
export function closeTrace(path: string): void {
  invoke<null>('close_sorfile', { path }).catch((error: unknown) => {
    console.error('close_sorfile failed for', path, error)
  })
}
