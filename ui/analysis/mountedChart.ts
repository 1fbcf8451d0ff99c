// The trace chart as mounted on screen. The analysis view binds it and uses it for clicks and
// "Fit Traces"; the report takes its image for the exports and for print.
import { ref, type Ref } from 'vue'

// The mounted vue-echarts component: it exposes the chart instance's methods (dispatchAction,
// getDataURL, resize, ...), and its `chart` getter is the instance itself.
export const mountedChart: Ref<any | null> = ref(null)
