import { onMounted, watch, type Ref } from 'vue'

/**
 * A number field bound to a stored value. Every input event stores the field's value at once,
 * and an empty or unfinished entry (such as "-") stores `empty`. The field follows changes made
 * elsewhere, but never overwrites an entry that already means the stored value, so typing "-70"
 * is not interrupted by what was stored for "-". `field` is the input's template ref; the
 * returned function handles its input event.
 */
export function useNumberField<T extends number | null>(
  model: Ref<T>,
  empty: T,
  field: Ref<HTMLInputElement | undefined>,
): (event: Event) => void {

  function fieldValue(input: HTMLInputElement): T {
    const value = Number(input.value)
    return input.value.trim() === '' || !Number.isFinite(value) ? empty : (value as T)
  }

  function shown(value: T): string {
    return value == null ? '' : String(value)
  }

  onMounted(() => {
    if (field.value) field.value.value = shown(model.value)
  })
  watch(model, (value) => {
    const input = field.value
    if (input && fieldValue(input) !== value) input.value = shown(value)
  })

  function onInput(event: Event) {
    model.value = fieldValue(event.target as HTMLInputElement)
  }

  return onInput
}
