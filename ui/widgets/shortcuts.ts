// The window's keys: which action a key press stands for, and where the keys that step through a
// list lead (the file list's, and the traces table's lines, which step the same way).

export type Shortcut = 'openFiles' | 'openFolder' | 'print' | 'previousFile' | 'nextFile' | 'closeFile'

/** What the rule reads of a key press. */
export interface KeyPress {
  key: string
  ctrlKey: boolean
  shiftKey: boolean
  altKey: boolean
  metaKey: boolean
  repeat: boolean
  /** The focus is in a control that takes typing or the arrow keys itself. */
  inTextEntry: boolean
}

/**
 * Ctrl+O opens files, Ctrl+Shift+O a folder, Ctrl+P prints, ↑ and ↓ step through the file list,
 * Delete closes the current file. Nothing while the focus is in a text entry, except Ctrl+P,
 * which a text entry has no use for; nothing for a held Ctrl+O or Ctrl+P, which would stack up
 * dialogs.
 */
export function shortcutFor(press: KeyPress): Shortcut | null {
  if (press.altKey || press.metaKey) return null
  if (press.ctrlKey && !press.shiftKey && press.key.toLowerCase() === 'p') return press.repeat ? null : 'print'
  if (press.inTextEntry) return null
  if (press.ctrlKey) {
    if (press.repeat || press.key.toLowerCase() !== 'o') return null
    return press.shiftKey ? 'openFolder' : 'openFiles'
  }
  if (press.shiftKey) return null
  switch (press.key) {
    case 'ArrowUp':
      return 'previousFile'
    case 'ArrowDown':
      return 'nextFile'
    case 'Delete':
      return 'closeFile'
    default:
      return null
  }
}

/** What the rule reads of a key press event. */
export function keyPressOf(event: KeyboardEvent): KeyPress {
  return {
    key: event.key,
    ctrlKey: event.ctrlKey,
    shiftKey: event.shiftKey,
    altKey: event.altKey,
    metaKey: event.metaKey,
    repeat: event.repeat,
    inTextEntry: isTextEntry(event.target),
  }
}

// Inputs that take neither typing nor the arrow keys.
const keylessInputTypes = new Set(['checkbox', 'button', 'submit', 'reset', 'image', 'file', 'color'])

/** Whether `element` takes typing or the arrow keys: text and number fields, text areas, lists, editable content. */
export function isTextEntry(element: EventTarget | null): boolean {
  if (!(element instanceof HTMLElement)) return false
  if (element.isContentEditable || element.closest('[contenteditable]:not([contenteditable="false"])')) return true
  if (element instanceof HTMLTextAreaElement || element instanceof HTMLSelectElement) return true
  return element instanceof HTMLInputElement && !keylessInputTypes.has(element.type)
}

/**
 * The file (or line) `step` places away from `current` in the list's order, staying put at
 * either end. With no current one (or one not in the list), ↓ starts at the first and ↑ at the
 * last. Null for an empty list.
 */
export function steppedPath(paths: readonly string[], current: string | null, step: 1 | -1): string | null {
  if (paths.length === 0) return null
  const at = current === null ? -1 : paths.indexOf(current)
  if (at < 0) return step === 1 ? paths[0] : paths[paths.length - 1]
  return paths[Math.min(paths.length - 1, Math.max(0, at + step))]
}

/** The file that becomes current when `closing` is closed: the one after it, else the one before. */
export function pathAfterClosing(paths: readonly string[], closing: string): string | null {
  const at = paths.indexOf(closing)
  if (at < 0) return null
  return paths[at + 1] ?? paths[at - 1] ?? null
}
