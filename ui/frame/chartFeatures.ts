import { use } from 'echarts/core'
import { CanvasRenderer } from 'echarts/renderers'
import { LineChart } from 'echarts/charts'
import {
  AxisPointerComponent,
  DataZoomInsideComponent,
  DataZoomSliderComponent,
  GridComponent,
  LegendPlainComponent,
  LegendScrollComponent,
  MarkAreaComponent,
  MarkLineComponent,
  ToolboxComponent,
  TooltipComponent,
} from 'echarts/components'

/** Registers only the chart pieces the trace chart uses, which keeps the embedded bundle small. */
export function registerChartFeatures(): void {
  use([
    CanvasRenderer,
    LineChart,
    GridComponent,
    AxisPointerComponent,
    TooltipComponent,
    DataZoomInsideComponent,
    DataZoomSliderComponent,
    MarkLineComponent,
    MarkAreaComponent,
    LegendPlainComponent,
    LegendScrollComponent,
    ToolboxComponent,
  ])
}
