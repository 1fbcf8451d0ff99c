// The printed chart of a report page as data: the traces in view as polylines in the display
// units, the axes with their ticks, and the current trace's event, marker and cursor lines at
// the places the window's chart draws them.
import type { SampledTrace } from '../rules/bidirectional'
import type { LinkEvent } from '../rules/linkEvents'
import type { ViewSettings } from '../rules/settings'
import { formatNumber } from '../rules/text'
import type { Cursor, Marker } from '../rules/types'
import { convertDistance } from '../rules/units'
import { axisTicks } from './axisTicks'
import type { ChartAxis, ChartLine, ChartSection } from './batchPageModel'
import { decimatedPolyline } from './tracePolyline'

/** About one column per point of the printed plot's width. */
export const CHART_COLUMNS = 500

const DISTANCE_TICKS = 8
const LEVEL_TICKS = 6

/** A trace as plotted (levels already in dB or dBm) with its legend name. */
export interface PlottedTrace extends SampledTrace {
  label: string
  main: boolean
}

interface Bounds {
  min: number
  max: number
}

function bounds(lines: readonly ChartLine[], offset: number): Bounds | null {
  let min = Infinity
  let max = -Infinity
  for (const line of lines) {
    for (let index = offset; index < line.points.length; index += 2) {
      const value = line.points[index]
      if (!Number.isFinite(value)) continue
      if (value < min) min = value
      if (value > max) max = value
    }
  }
  return min <= max ? { min, max } : null
}

// A flat trace or a single sample still gets an axis of some height.
function padded({ min, max }: Bounds, fraction: number, least: number): Bounds {
  const pad = Math.max((max - min) * fraction, least)
  return { min: min - pad, max: max + pad }
}

// The printed legend of two or more traces stands in the plot's top left corner, a row of 9 pt for
// each in a plot 170 pt high (`BatchDocument.drawChart`). The level axis reaches that much higher,
// and a little more, so that no trace runs under the legend.
const LEGEND_SHARE_PER_ROW = 0.07
const LEGEND_GAP_SHARE = 0.04

function withLegendRoom(level: Bounds, rows: number): Bounds {
  if (rows < 2) return level
  const share = LEGEND_SHARE_PER_ROW * rows + LEGEND_GAP_SHARE
  return { min: level.min, max: level.max + ((level.max - level.min) * share) / (1 - share) }
}

export function traceChart(
  settings: ViewSettings,
  traces: readonly PlottedTrace[],
  events: readonly LinkEvent[],
  markers: readonly Marker[],
  cursors: readonly Cursor[],
): ChartSection {
  const unit = settings.distanceUnit
  const toAxis = (metres: number) => convertDistance(metres, unit) ?? metres
  const lines: ChartLine[] = traces.map((trace) => ({
    label: trace.label,
    points: decimatedPolyline(trace, CHART_COLUMNS, toAxis),
    main: trace.main,
  }))
  const distance = bounds(lines, 0) ?? { min: 0, max: 1 }
  const spread = distance.max > distance.min ? distance : padded(distance, 0, 1)
  const level = withLegendRoom(padded(bounds(lines, 1) ?? { min: 0, max: 1 }, 0.05, 0.5), lines.length)
  const x: ChartAxis = {
    name: `Distance (${unit})`,
    ...spread,
    ticks: axisTicks(spread.min, spread.max, DISTANCE_TICKS, (value, decimals) => formatNumber(settings, value, decimals)),
  }
  const y: ChartAxis = {
    name: settings.unitDbm ? 'dBm' : 'dB',
    ...level,
    ticks: axisTicks(level.min, level.max, LEVEL_TICKS, (value, decimals) => value.toFixed(decimals)),
  }
  return {
    kind: 'chart',
    x,
    y,
    lines,
    events: events.map((event) => toAxis(event.markDistance_m)),
    markers: markers.map((marker) => ({ x: toAxis(marker.distance_m), label: marker.tag })),
    cursors: cursors.map((cursor) => ({ x: toAxis(cursor.distance_m), label: cursor.label })),
  }
}
