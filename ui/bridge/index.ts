export { invoke } from './invoke'
export { openDialog, saveDialog } from './dialogs'
export type { DialogFilter, OpenDialogOptions, OpenDialogResult, SaveDialogOptions } from './dialogs'
export { errorText } from './webkit'
