// The trace chart's option, rebuilt whole on every change from what the chart shows: one line
// series per trace in view, and on the current file's trace its event, marker and cursor lines
// and the bands between neighbouring cursors.
import type { EChartsCoreOption } from 'echarts/core'
import type { LinkEvent } from '../rules/linkEvents'
import type { ViewSettings } from '../rules/settings'
import { formatDistance, formatFixed, formatNumber } from '../rules/text'
import { cursorColour } from '../rules/traces'
import type { Cursor, Marker } from '../rules/types'
import { convertDistance } from '../rules/units'
import { markerLineName } from './markers'

const markerColour = '#d6336c'
const failingEventColour = '#dc3545'
const cordEventColour = '#adb5bd'
const bandColour = 'rgba(100, 100, 200, 0.12)'

export interface MarkLineItem {
  xAxis: number
  name?: string
  lineStyle?: { type: 'dashed' | 'solid'; color: string; width: number }
  /** Without a colour the label takes its line's. */
  label?: { show: true; formatter: () => string; color?: string; fontWeight?: 'bold'; position?: 'insideEndTop' }
}

// A label text given as a string would be read as a template, so a tag such as "{c}" would show
// the line's distance instead; a function hands the chart the text as it is.
function labelText(text: string): () => string {
  return () => text
}

export type Band = [{ xAxis: number }, { xAxis: number }]

// Event lines stand at each event's marker location 2, the instrument's own event mark; the
// event table uses the propagation time, so the two need not coincide. Each line carries the
// event's number as the tables and the report give it. A failing event's line is red and its
// number has a "✕", so that it shows without colour too; a cord event's is pale; the others keep
// the series' own look.
export function eventLines(events: readonly LinkEvent[]): MarkLineItem[] {
  return events.map((event) => {
    const number = String(event.number)
    if (event.reasons.length > 0) {
      const name = `✕ ${number}`
      return {
        xAxis: event.markDistance_m,
        name,
        lineStyle: { type: 'solid', color: failingEventColour, width: 2 },
        label: { show: true, formatter: labelText(name), color: failingEventColour, fontWeight: 'bold' },
      }
    }
    if (event.outsideLink) {
      return {
        xAxis: event.markDistance_m,
        name: number,
        lineStyle: { type: 'dashed', color: cordEventColour, width: 1 },
        label: { show: true, formatter: labelText(number), color: cordEventColour },
      }
    }
    return { xAxis: event.markDistance_m, name: number, label: { show: true, formatter: labelText(number) } }
  })
}

export function markerLines(markers: readonly Marker[]): MarkLineItem[] {
  return markers.map((marker) => {
    const name = markerLineName(marker)
    return {
      xAxis: marker.distance_m,
      name,
      lineStyle: { type: 'dashed', color: markerColour, width: 2 },
      label: { show: true, formatter: labelText(name), color: markerColour, fontWeight: 'bold' },
    }
  })
}

export function cursorLines(cursors: readonly Cursor[]): MarkLineItem[] {
  return cursors.map((cursor) => {
    const color = cursorColour(cursor.label)
    return {
      xAxis: cursor.distance_m,
      name: cursor.label,
      lineStyle: { type: 'solid', color, width: 2 },
      label: { show: true, formatter: labelText(cursor.label), color, fontWeight: 'bold', position: 'insideEndTop' },
    }
  })
}

export function cursorBands(cursors: readonly Cursor[]): Band[] {
  const distances = cursors.map((cursor) => cursor.distance_m).sort((a, b) => a - b)
  return distances.slice(1).map((to, i) => [{ xAxis: distances[i] }, { xAxis: to }])
}

interface TraceDecorations {
  lines: MarkLineItem[]
  bands: Band[]
}

/**
 * A trace the chart draws: its legend name and its levels as plotted, sample i at
 * `firstDistance + i * step` metres (a trace drawn from its far end runs with a negative step).
 */
export interface ChartTrace {
  label: string
  isCurrent: boolean
  firstDistance: number
  step: number
  levels: Float64Array
}

/**
 * The trace's points as the chart reads them, distance and level interleaved in one typed array,
 * which the chart stores as it is instead of reading thousands of small arrays.
 */
export function tracePoints(trace: ChartTrace): Float64Array {
  const { firstDistance, step, levels } = trace
  const points = new Float64Array(levels.length * 2)
  for (let i = 0; i < levels.length; i++) {
    points[2 * i] = firstDistance + i * step
    points[2 * i + 1] = levels[i]
  }
  return points
}

/** Everything the chart shows. */
export interface ChartView {
  settings: ViewSettings
  /** The files in view, hidden ones and ones still loading included: the legend counts them. */
  viewedCount: number
  /** The traces drawn, in view order. */
  traces: ChartTrace[]
  comparing: boolean
  /** The current file's link events, its markers and its cursors. */
  events: LinkEvent[]
  markers: Marker[]
  cursors: Cursor[]
}

function traceSeries(trace: ChartTrace, decorations: TraceDecorations) {
  return {
    name: trace.label,
    type: 'line' as const,
    data: tracePoints(trace),
    dimensions: ['x', 'y'],
    symbol: 'none',
    smooth: false,
    // The line keeps the shape of the samples in the distance range in view at about one point
    // per pixel column, however many samples the trace holds; a zoom samples the range again.
    sampling: 'lttb' as const,
    lineStyle: { width: trace.isCurrent ? 2 : 1 },
    ...(decorations.lines.length > 0 && {
      markLine: { symbol: ['none', 'none'], label: { show: false }, data: decorations.lines },
    }),
    ...(decorations.bands.length > 0 && {
      markArea: { itemStyle: { color: bandColour }, data: decorations.bands },
    }),
    animation: false,
  }
}

// The tooltip and the crosshair's axis labels read as the cursor table does: the distance in the
// display unit with its decimals, the level with 3 decimals.
function pointerDistanceText(settings: ViewSettings): (pointer: { value: unknown }) => string {
  return ({ value }) => formatDistance(settings, typeof value === 'number' ? value : null)
}

function pointerLevelText({ value }: { value: unknown }): string {
  return formatFixed(typeof value === 'number' ? value : null, 3)
}

function tooltipLevelText(levelUnit: string): (value: unknown) => string {
  return (value) => `${pointerLevelText({ value })} ${levelUnit}`
}

// The sliders sit 7 px from the chart's edges and are 30 px thick. The distance axis's name
// goes under its tick labels, in the band the grid's bottom margin leaves above the slider;
// at the axis's end it would lie under the level slider.
const gridBottom = 90
const distanceNameGap = 24

export function chartOption(view: ChartView): EChartsCoreOption {
  if (view.viewedCount === 0) return {}

  const { settings } = view
  const unit = settings.distanceUnit
  const several = view.viewedCount > 1
  const levelUnit = settings.unitDbm ? 'dBm' : 'dB'
  const current: TraceDecorations = {
    lines: [
      ...(view.comparing ? [] : eventLines(view.events)),
      ...markerLines(view.markers),
      ...cursorLines(view.cursors),
    ],
    bands: cursorBands(view.cursors),
  }
  const bare: TraceDecorations = { lines: [], bands: [] }

  const series = view.traces.map((trace) => traceSeries(trace, trace.isCurrent ? current : bare))

  return {
    legend: { show: several, type: 'scroll', top: 0, left: 0, right: 90 },
    tooltip: { trigger: 'axis', axisPointer: { type: 'cross' }, valueFormatter: tooltipLevelText(levelUnit) },
    toolbox: {
      feature: {
        dataZoom: { title: { zoom: 'Box zoom', back: 'Undo zoom' } },
        restore: { title: 'Reset zoom' },
      },
      right: 10,
      top: 0,
    },
    dataZoom: [
      { id: 'dataZoomX', type: 'slider', xAxisIndex: [0], filterMode: 'filter' },
      { id: 'dataZoomY', type: 'slider', yAxisIndex: [0], filterMode: 'empty' },
    ],
    grid: { top: several ? 40 : 35, bottom: gridBottom, right: 65 },
    xAxis: {
      type: 'value',
      // No trace is drawn before its start: the axis begins where the data does, or at 0, rather
      // than at the round number below, which put a tick and an empty stretch at -10 km.
      min: (extent: { min: number }) => Math.max(0, extent.min),
      name: `Distance (${unit})`,
      nameLocation: 'middle',
      nameGap: distanceNameGap,
      axisLabel: {
        formatter: (metres: number) => formatNumber(settings, convertDistance(metres, unit), 0),
      },
      axisPointer: { label: { formatter: pointerDistanceText(settings) } },
    },
    yAxis: {
      type: 'value',
      name: levelUnit,
      nameLocation: 'middle',
      nameGap: 35,
      nameRotate: 90,
      axisPointer: { label: { formatter: pointerLevelText } },
    },
    series,
  }
}
