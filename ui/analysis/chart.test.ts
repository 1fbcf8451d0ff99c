import { describe, expect, it, vi } from 'vitest'
import { chartOption, cursorBands, eventLines, markerLines, tracePoints } from './chart'
import type { LinkEvent } from '../rules/linkEvents'
import { currentChartView } from './chartView'
import { straightTrace } from '../rules/recordFixtures'
import { openWorkspace, sorRecord } from '../store/testWorkspace'
import { useViewSettingsStore } from '../store/viewSettings'

vi.mock('../bridge', () => ({ invoke: vi.fn() }))

// The option is checked member by member, as the chart reads it.
type Option = Record<string, any>

const trace = straightTrace(5000, 0, 0.3)
const record = sorRecord({
  events: [
    { at: 1000, markerAt: 1010, code: '0F9999', lossDb: 0.3 },
    { at: 2000, markerAt: 2010, code: '0F9999', lossDb: 0.01 },
  ],
  end: { at: 4000, markerAt: 4020 },
})
const annotations = {
  cursors: [
    { label: 'A', distance_m: 900 },
    { label: 'B', distance_m: 100 },
    { label: 'C', distance_m: 500 },
  ],
  markers: [
    { distance_m: 300, tag: 'J12', note: '', created_at: 1 },
    { distance_m: 700, tag: '', note: '', created_at: 2 },
  ],
}

async function singleFile() {
  const files = await openWorkspace({ 'a.sor': { record, graph: trace, ...annotations } })
  files.setCurrentFile('a.sor')
  return files
}

async function comparing(current = 'a.sor') {
  const files = await openWorkspace({
    'a.sor': { record, graph: trace, ...annotations },
    'b.sor': { record, graph: straightTrace(3000, -1, 0.2) },
    'c.sor': { record },
    'd.sor': { record, graph: trace, ...annotations },
  })
  files.setCurrentFile(current)
  for (const path of ['b.sor', 'a.sor', 'c.sor']) files.toggleCompare(path)
  return files
}

// A mark-line item with its label's text in place of the function that gives it.
function withLabelText(item: any) {
  return item.label == null ? item : { ...item, label: { ...item.label, formatter: item.label.formatter() } }
}

function lineXs(series: any): number[] {
  return (series.markLine?.data ?? []).map((item: { xAxis: number }) => Math.round(item.xAxis))
}

describe('chartOption with one file', () => {
  it('draws nothing without a file in view', async () => {
    await openWorkspace({ 'a.sor': { record, graph: trace } })
    expect(chartOption(currentChartView())).toEqual({})
  })

  it('lays out one trace without a legend', async () => {
    await singleFile()
    const option = chartOption(currentChartView()) as Option
    expect(option.legend).toEqual({ show: false, type: 'scroll', top: 0, left: 0, right: 90 })
    // The distance axis's name sits under its tick labels, above the distance slider.
    expect(option.grid).toEqual({ top: 35, bottom: 90, right: 65 })
    expect(option.xAxis).toMatchObject({ type: 'value', name: 'Distance (m)', nameLocation: 'middle', nameGap: 24 })
    expect(option.toolbox).toEqual({
      feature: { dataZoom: { title: { zoom: 'Box zoom', back: 'Undo zoom' } }, restore: { title: 'Reset zoom' } },
      right: 10,
      top: 0,
    })
    expect(option.dataZoom).toEqual([
      { id: 'dataZoomX', type: 'slider', xAxisIndex: [0], filterMode: 'filter' },
      { id: 'dataZoomY', type: 'slider', yAxisIndex: [0], filterMode: 'empty' },
    ])
    expect(option.yAxis).toMatchObject({ type: 'value', name: 'dB', nameLocation: 'middle', nameGap: 35, nameRotate: 90 })
    expect(option.tooltip).toMatchObject({ trigger: 'axis', axisPointer: { type: 'cross' } })
    const [series] = option.series
    expect(series).toMatchObject({
      name: '1550nm',
      type: 'line',
      data: Float64Array.from(trace.flat()),
      dimensions: ['x', 'y'],
      symbol: 'none',
      smooth: false,
      sampling: 'lttb',
      lineStyle: { width: 2 },
      animation: false,
    })
  })

  it('draws event lines at marker location 2, then marker lines, then cursor lines in store order', async () => {
    await singleFile()
    const [series] = (chartOption(currentChartView()) as Option).series
    expect(lineXs(series)).toEqual([1010, 4020, 300, 700, 900, 100, 500])
    expect(series.markLine.symbol).toEqual(['none', 'none'])
    expect(series.markLine.label).toEqual({ show: false })
    const [eventLine, , tagged, untagged, cursorA] = series.markLine.data
    expect(withLabelText(eventLine)).toEqual({ xAxis: eventLine.xAxis, name: '1', label: { show: true, formatter: '1' } })
    expect(withLabelText(tagged)).toEqual({
      xAxis: 300,
      name: 'J12',
      lineStyle: { type: 'dashed', color: '#d6336c', width: 2 },
      label: { show: true, formatter: 'J12', color: '#d6336c', fontWeight: 'bold' },
    })
    expect([untagged.name, untagged.label.formatter()]).toEqual(['marker', 'marker'])
    expect(withLabelText(cursorA)).toEqual({
      xAxis: 900,
      name: 'A',
      lineStyle: { type: 'solid', color: '#1971c2', width: 2 },
      label: { show: true, formatter: 'A', color: '#1971c2', fontWeight: 'bold', position: 'insideEndTop' },
    })
  })

  it.each([
    { tag: 'J12', text: 'J12' },
    { tag: '', text: 'marker' },
    { tag: '{c}', text: '{c}' },
    { tag: '{b|rich}', text: '{b|rich}' },
  ])('labels a marker tagged "$tag" with "$text" as typed', ({ tag, text }) => {
    const [line] = markerLines([{ distance_m: 300, tag, note: '', created_at: 1 }])
    expect([line.name, line.label?.formatter()]).toEqual([text, text])
  })

  it('shades the bands between cursors sorted by distance', async () => {
    await singleFile()
    const [series] = (chartOption(currentChartView()) as Option).series
    expect(series.markArea).toEqual({
      itemStyle: { color: 'rgba(100, 100, 200, 0.12)' },
      data: [
        [{ xAxis: 100 }, { xAxis: 500 }],
        [{ xAxis: 500 }, { xAxis: 900 }],
      ],
    })
  })

  it('leaves out mark lines and areas when there are none', async () => {
    const files = await openWorkspace({ 'a.sor': { record: sorRecord({ noKeyEvents: true }), graph: trace } })
    files.setCurrentFile('a.sor')
    const [series] = (chartOption(currentChartView()) as Option).series
    expect(series).not.toHaveProperty('markLine')
    expect(series).not.toHaveProperty('markArea')
  })

  it('hides event lines below the thresholds but keeps the end of the link', async () => {
    await singleFile()
    useViewSettingsStore().setLossThreshold(1)
    const [series] = (chartOption(currentChartView()) as Option).series
    expect(lineXs(series).slice(0, 1)).toEqual([4020])
  })

  it.each([
    { unit: 'm', tick: 2000, name: 'Distance (m)', label: '2,000' },
    { unit: 'ft', tick: 2000, name: 'Distance (ft)', label: '6,562' },
    { unit: 'km', tick: 1400, name: 'Distance (km)', label: '1' },
    { unit: 'mi', tick: 4000, name: 'Distance (mi)', label: '2' },
  ] as const)('labels metre ticks in $unit', async ({ unit, tick, name, label }) => {
    await singleFile()
    useViewSettingsStore().setDistanceUnit(unit)
    const { xAxis } = chartOption(currentChartView()) as Option
    expect(xAxis.type).toBe('value')
    expect(xAxis.name).toBe(name)
    expect(xAxis.axisLabel.formatter(tick)).toBe(label)
  })

  it('follows the grouping switch in tick labels', async () => {
    await singleFile()
    useViewSettingsStore().setUseThousandsSeparator(false)
    const { xAxis } = chartOption(currentChartView()) as Option
    expect(xAxis.axisLabel.formatter(2000)).toBe('2000')
  })

  it('plots the shifted trace and names the axis dBm', async () => {
    await singleFile()
    useViewSettingsStore().setUnitDbm(true)
    useViewSettingsStore().setLaunchPower('a.sor', 5)
    const option = chartOption(currentChartView()) as Option
    expect(option.yAxis.name).toBe('dBm')
    expect([...option.series[0].data.subarray(0, 2)]).toEqual([0, 5])
    expect(option.tooltip.valueFormatter(5)).toBe('5.000 dBm')
  })

  // The tooltip's heading and the crosshair's distance label come from the distance axis's
  // pointer label, the tooltip's levels from its value formatter.
  it.each([
    { unit: 'm', metres: 1234.5678, distance: '1,234.57 m' },
    { unit: 'km', metres: 1234.5678, distance: '1.2346 km' },
    { unit: 'ft', metres: 1234.5678, distance: '4,050.4 ft' },
  ] as const)('points at distances in $unit and levels with 3 decimals', async ({ unit, metres, distance }) => {
    await singleFile()
    useViewSettingsStore().setDistanceUnit(unit)
    const { tooltip, xAxis, yAxis } = chartOption(currentChartView()) as Option
    expect(xAxis.axisPointer.label.formatter({ value: metres })).toBe(distance)
    expect(yAxis.axisPointer.label.formatter({ value: 19.468027210884355 })).toBe('19.468')
    expect(tooltip.valueFormatter(19.468027210884355)).toBe('19.468 dB')
    expect(tooltip.valueFormatter(undefined)).toBe('— dB')
  })
})

describe('chartOption while comparing', () => {
  it('shows the legend, draws the current trace wider and decorates only it, without event lines', async () => {
    await comparing()
    const option = chartOption(currentChartView()) as Option
    expect(option.legend.show).toBe(true)
    expect(option.grid.top).toBe(40)
    expect(option.series.map((s: any) => s.lineStyle.width)).toEqual([1, 2])
    expect(option.series[0]).not.toHaveProperty('markLine')
    expect(lineXs(option.series[1])).toEqual([300, 700, 900, 100, 500])
    expect(option.series[1].markArea.data).toHaveLength(2)
  })

  it('counts hidden traces for the legend and margin but draws only the others', async () => {
    const files = await comparing()
    files.toggleTraceHidden('a.sor')
    const option = chartOption(currentChartView()) as Option
    expect(option.legend.show).toBe(true)
    expect(option.grid.top).toBe(40)
    expect(option.series).toHaveLength(1)
    expect(option.series[0]).not.toHaveProperty('markLine')
  })

  it('decorates no trace when the current file is not compared', async () => {
    await comparing('d.sor')
    const option = chartOption(currentChartView()) as Option
    expect(option.series.every((s: any) => s.markLine == null && s.markArea == null)).toBe(true)
  })
})

describe('cursorBands', () => {
  it('gives n − 1 bands whatever the store order', () => {
    const cursors = [900, 100, 500].map((distance_m, i) => ({ label: 'ABC'[i], distance_m }))
    expect(cursorBands(cursors)).toEqual([
      [{ xAxis: 100 }, { xAxis: 500 }],
      [{ xAxis: 500 }, { xAxis: 900 }],
    ])
    expect(cursorBands(cursors.slice(0, 1))).toEqual([])
  })
})

describe('tracePoints', () => {
  const levels = Float64Array.from([-1, -2, -3])
  it.each([
    { name: 'from the start', firstDistance: 0, step: 2.5, points: [0, -1, 2.5, -2, 5, -3] },
    { name: 'mirrored from the far end', firstDistance: 10, step: -2.5, points: [10, -1, 7.5, -2, 5, -3] },
  ])('interleaves distances and levels $name', ({ firstDistance, step, points }) => {
    const trace = { label: 't', isCurrent: true, firstDistance, step, levels }
    expect(tracePoints(trace)).toEqual(Float64Array.from(points))
  })

  it('gives no points for an empty trace', () => {
    const trace = { label: 't', isCurrent: true, firstDistance: 0, step: 0, levels: new Float64Array(0) }
    expect(tracePoints(trace)).toHaveLength(0)
  })
})

describe('event lines', () => {
  const event = (fields: Partial<LinkEvent>): LinkEvent => ({
    number: 1,
    index: 1,
    distance_m: 100,
    markDistance_m: 120,
    type: 'Found event - non-reflective',
    loss: 0.2,
    reflectance: null,
    slope: null,
    cumulativeLoss: null,
    launch: false,
    last: false,
    outsideLink: false,
    reasons: [],
    ...fields,
  })
  const reason = { event: 7, distance_m: 120, what: 'splice loss', value: 0.2, limit: 0.1, text: 'Event 7' }

  it('labels every line with the number the tables give its event, a failing one with a cross too', () => {
    // A file may number its events from 0: the judge's place in the record is not the label.
    const lines = eventLines([event({ number: 6, index: 7, reasons: [reason] }), event({ number: 2, outsideLink: true }), event({ number: 3 })])
    expect(lines.map((line) => [line.name, line.label?.formatter(), line.label?.color, line.lineStyle?.type])).toEqual([
      ['✕ 6', '✕ 6', '#dc3545', 'solid'],
      ['2', '2', '#adb5bd', 'dashed'],
      ['3', '3', undefined, undefined],
    ])
    expect(lines.map((line) => line.xAxis)).toEqual([120, 120, 120])
  })
})
