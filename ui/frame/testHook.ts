import { messageHandler, post } from '../bridge/webkit'
import type { OpenDialogResult } from '../bridge'
import type { AnnotationsStore } from '../store/annotations'
import type { FilesStore } from '../store/files'
import type { ViewSettingsStore } from '../store/viewSettings'

/** What end-to-end tests reach through `window.__traceloom`. */
export interface TestHook {
  store: FilesStore
  viewSettings: ViewSettingsStore
  annotations: AnnotationsStore
  /** The next open dialog returns `result` without being shown. */
  answerNextOpenDialog(result: OpenDialogResult): Promise<void>
  /** The next save dialog returns `result` without being shown. */
  answerNextSaveDialog(result: string | null): Promise<void>
  /** The next folder dialog chooses `folder` (null: cancelled) without being shown. */
  answerNextFolderDialog(folder: string | null): Promise<void>
  /** Files and folders dropped onto the window, as a drop from a file manager hands them in. */
  simulateDrop(paths: string[]): Promise<void>
  /** Prints the page through the web view's real print operation to a PDF file. */
  printToPdf(path: string): Promise<void>
}

declare global {
  interface Window {
    __traceloom?: TestHook
  }
}

async function automation(request: Record<string, unknown>): Promise<void> {
  await post<null>('automation', request)
}

/** The page's stores as the hook hands them out. */
export type HookStores = Pick<TestHook, 'store' | 'viewSettings' | 'annotations'>

/** Installs the hook only when the shell was started for automation. */
export function installTestHook(stores: HookStores): void {
  if (!messageHandler('automation')) return
  window.__traceloom = {
    ...stores,
    answerNextOpenDialog: (result) => automation({ op: 'answerNextDialog', kind: 'open', result }),
    answerNextSaveDialog: (result) => automation({ op: 'answerNextDialog', kind: 'save', result }),
    answerNextFolderDialog: (folder) => automation({ op: 'answerNextDialog', kind: 'folder', result: folder }),
    simulateDrop: (paths) => automation({ op: 'simulateDrop', paths }),
    printToPdf: (path) => automation({ op: 'printToPdf', path }),
  }
}
