import type { FilesStore } from '../store/files'
import { usePrintingStore } from '../store/printing'
import { chooseFilesToOpen, chooseFolderToOpen } from './fileDialog'
import { keyPressOf, pathAfterClosing, shortcutFor, steppedPath, type Shortcut } from '../widgets/shortcuts'

// Runs a shortcut against the store; false when it had nothing to act on, so that the key keeps
// its usual meaning (↓ with no file listed still scrolls the page).
function runShortcut(shortcut: Shortcut, files: FilesStore, printing: ReturnType<typeof usePrintingStore>): boolean {
  const listed = [...files.files.keys()]
  switch (shortcut) {
    case 'print':
      void printing.printShown()
      return true
    case 'openFiles':
      void chooseFilesToOpen(files)
      return true
    case 'openFolder':
      void chooseFolderToOpen(files)
      return true
    case 'previousFile':
    case 'nextFile': {
      const target = steppedPath(listed, files.currentFile, shortcut === 'nextFile' ? 1 : -1)
      if (target === null) return false
      files.setCurrentFile(target)
      return true
    }
    case 'closeFile': {
      const closing = files.currentFile
      if (closing === null) return false
      // The neighbour takes the closed file's place, so Delete pressed again closes the next.
      const next = pathAfterClosing(listed, closing)
      files.closeFile(closing)
      if (next !== null) files.setCurrentFile(next)
      return true
    }
  }
}

/** Binds the window's keys to the store; returns the unbinding. */
export function bindShortcuts(files: FilesStore): () => void {
  const printing = usePrintingStore()
  function onKeyDown(event: KeyboardEvent) {
    if (event.defaultPrevented) return
    const shortcut = shortcutFor(keyPressOf(event))
    if (shortcut !== null && runShortcut(shortcut, files, printing)) event.preventDefault()
  }
  window.addEventListener('keydown', onKeyDown)
  return () => window.removeEventListener('keydown', onKeyDown)
}
