import { onBeforeUnmount, onMounted, type Ref } from 'vue'
import { mountedChart } from '../analysis/mountedChart'
import { mountChartImage } from './chartImage'

/**
 * Puts the on-screen chart's image into `slot` for as long as the page is laid out for paper,
 * with `beforePrint` run first. The listener runs before the page is laid out for paper; the
 * image's size is set before it has loaded.
 */
export function usePrintedChart(slot: Ref<HTMLElement | null>, beforePrint: () => void = () => {}): void {
  function mount(): void {
    beforePrint()
    const chart = mountedChart.value
    if (chart != null && slot.value != null) void mountChartImage(slot.value, chart)
  }

  function unmount(): void {
    slot.value?.replaceChildren()
  }

  onMounted(() => {
    window.addEventListener('beforeprint', mount)
    window.addEventListener('afterprint', unmount)
  })
  onBeforeUnmount(() => {
    window.removeEventListener('beforeprint', mount)
    window.removeEventListener('afterprint', unmount)
  })
}
