import { openDialog, openFolderDialog, type OpenDialogOptions } from '../bridge'
import type { FilesStore } from '../store/files'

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

// The Open and Open folder actions, from their buttons and their keys alike. Opening through a
// dialog never changes the current file.

export async function chooseFilesToOpen(files: FilesStore): Promise<void> {
  let result: unknown
  try {
    result = await openDialog(SOR_OPEN_OPTIONS)
  } catch (error) {
    console.error('open dialog failed', error)
    return
  }
  for (const path of pathsToOpen(result)) files.openFile(path)
}

export async function chooseFolderToOpen(files: FilesStore): Promise<void> {
  let choice
  try {
    choice = await openFolderDialog()
  } catch (error) {
    console.error('folder dialog failed', error)
    return
  }
  if (choice !== null) files.openFolder(choice)
}
