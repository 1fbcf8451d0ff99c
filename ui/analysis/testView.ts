// The analysis view's state for tests. It lives as long as the page, so a test file that
// changes it has it put back after each test.
import { afterEach } from 'vitest'
import { useAnalysisView } from './viewState'

export function resettingAnalysisView() {
  const view = useAnalysisView()
  afterEach(() => {
    view.interactionMode.value = 'none'
    view.pendingMarker.value = null
    view.chartRef.value = null
  })
  return view
}
