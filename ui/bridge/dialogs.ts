import { post } from './webkit'

// The shell's native file dialogs, which the page calls directly (they are not commands).

export interface DialogFilter {
  name: string
  extensions: string[]
}

export interface OpenDialogOptions {
  multiple: boolean
  filters: DialogFilter[]
}

export interface SaveDialogOptions {
  defaultPath?: string
  filters: DialogFilter[]
}

/** null when cancelled; one path, or a list when several were chosen. */
export type OpenDialogResult = string | string[] | null

export function openDialog(options: OpenDialogOptions): Promise<OpenDialogResult> {
  return post<OpenDialogResult>('dialog', { kind: 'open', ...options })
}

/** The chosen destination, or null when cancelled. */
export function saveDialog(options: SaveDialogOptions): Promise<string | null> {
  return post<string | null>('dialog', { kind: 'save', ...options })
}

/** A chosen folder and the trace files inside it, in name order (none when it holds no trace). */
export interface FolderChoice {
  folder: string
  paths: string[]
}

/** Shows the folder chooser; null when cancelled. */
export function openFolderDialog(): Promise<FolderChoice | null> {
  return post<FolderChoice | null>('dialog', { kind: 'folder' })
}

/** Shows the shell's print dialog for the page as it stands; resolves once it is shown. */
export function printDialog(): Promise<void> {
  return post<null>('print', {}).then(() => undefined)
}
