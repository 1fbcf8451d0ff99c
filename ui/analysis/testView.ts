// The analysis view for tests. Its store belongs to the active Pinia, which each test starts
// afresh and each workspace makes anew, so `view()` gives the one the test's workspace uses; the
// mounted chart lives as long as the page, so a test file that sets it has it put back after
// each test.
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach } from 'vitest'
import { mountedChart } from './mountedChart'
import { useAnalysisViewStore } from './viewState'

export function resettingAnalysisView() {
  beforeEach(() => {
    setActivePinia(createPinia())
  })
  afterEach(() => {
    mountedChart.value = null
  })
  return () => useAnalysisViewStore()
}
