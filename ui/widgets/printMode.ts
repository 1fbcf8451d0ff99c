import { onBeforeUnmount, onMounted, ref, type Ref } from 'vue'

/**
 * True while the page is laid out for paper: from the window's "beforeprint" to its
 * "afterprint". A change made on "beforeprint" is drawn before the page is laid out, so a view
 * can put on paper what it leaves out on screen (the lines of a long list scrolled out of view).
 */
export function usePrintMode(): Ref<boolean> {
  const printing = ref(false)
  const start = () => {
    printing.value = true
  }
  const end = () => {
    printing.value = false
  }
  onMounted(() => {
    window.addEventListener('beforeprint', start)
    window.addEventListener('afterprint', end)
  })
  onBeforeUnmount(() => {
    window.removeEventListener('beforeprint', start)
    window.removeEventListener('afterprint', end)
  })
  return printing
}
