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
