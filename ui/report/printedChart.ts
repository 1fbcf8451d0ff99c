import type { Ref } from 'vue'
import { mountedChart } from '../analysis/mountedChart'
import { onPrinting } from '../widgets/printMode'
import { mountChartImage } from './chartImage'

/**
 * Puts the on-screen chart's image into `slot` for as long as the page is laid out for paper,
 * with `beforePrint` run first. The image's size is set before it has loaded, so the page is
 * laid out with it at once.
 */
export function usePrintedChart(slot: Ref<HTMLElement | null>, beforePrint: () => void): void {
  onPrinting(
    () => {
      beforePrint()
      const chart = mountedChart.value
      if (chart != null && slot.value != null) void mountChartImage(slot.value, chart)
    },
    () => slot.value?.replaceChildren(),
  )
}
