import { ref, type Ref } from 'vue'

/**
 * The key of the row inside `body` that holds the keyboard focus, so that a list drawing only
 * the rows in view can keep that row drawn wherever it scrolls. `rowSelector` finds the row
 * around the focused element and `keyOf` reads its key; `followFocus` and `leaveFocus` go on the
 * body's focusin and focusout.
 */
export function useFocusedRow(
  body: Ref<HTMLElement | undefined>,
  rowSelector: string,
  keyOf: (row: HTMLElement) => string | undefined,
) {
  const focusedKey = ref<string | undefined>()

  function followFocus(event: FocusEvent): void {
    const row = (event.target as HTMLElement).closest<HTMLElement>(rowSelector)
    focusedKey.value = row === null ? undefined : keyOf(row)
  }

  function leaveFocus(event: FocusEvent): void {
    const next = event.relatedTarget as Node | null
    if (next === null || !body.value?.contains(next)) focusedKey.value = undefined
  }

  return { focusedKey, followFocus, leaveFocus }
}
