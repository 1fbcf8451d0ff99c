import { onBeforeUnmount, onMounted, ref, type Ref } from 'vue'

/**
 * Runs `before` on the window's "beforeprint" and `after` on its "afterprint" for as long as the
 * calling component is mounted. What `before` changes is drawn before the page is laid out for
 * paper.
 */
export function onPrinting(before: () => void, after: () => void): void {
  onMounted(() => {
    window.addEventListener('beforeprint', before)
    window.addEventListener('afterprint', after)
  })
  onBeforeUnmount(() => {
    window.removeEventListener('beforeprint', before)
    window.removeEventListener('afterprint', after)
  })
}

/**
 * True while the page is laid out for paper, so that a view can put on paper what it does not
 * draw on screen.
 */
export function usePrintMode(): Ref<boolean> {
  const printing = ref(false)
  onPrinting(
    () => {
      printing.value = true
    },
    () => {
      printing.value = false
    },
  )
  return printing
}
