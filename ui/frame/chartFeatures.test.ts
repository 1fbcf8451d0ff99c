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
import { describe, expect, it, vi } from 'vitest'
import { registerChartFeatures } from './chartFeatures'

vi.mock('echarts/core', () => ({ use: vi.fn() }))

describe('registerChartFeatures', () => {
  it('registers exactly the pieces the trace chart uses', () => {
    registerChartFeatures()
    expect(new Set(vi.mocked(use).mock.calls[0][0] as unknown[])).toEqual(
      new Set([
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
      ]),
    )
  })
})
