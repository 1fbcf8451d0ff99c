// A trace's page of the batch report as data, holding what the report page of the window holds
// and in its order: the file's fields, the test setup, the summary, the chart, for a pair both
// directions, then cursors, annotations and the link events. The verdict follows the summary.
import {
  bidirectionalLinkTexts,
  bidirectionalRows,
  bothDirectionsTraces,
  directionLabel,
  fibreEndMetres,
  type BidirectionalResult,
} from '../rules/bidirectional'
import { cursorRows, sectionRows } from '../rules/cursors'
import { hiddenEventNumbers } from '../rules/events'
import { linkEventRows } from '../rules/linkEventRows'
import { linkEvents } from '../rules/linkEvents'
import type { ViewSettings } from '../rules/settings'
import { baseName, formatDistance } from '../rules/text'
import { displayTrace } from '../rules/traces'
import type { Cursor, Marker, SORFile, TraceSamples } from '../rules/types'
import { attenuationUnitLabel } from '../rules/units'
import type { FieldsSection, PageContent, PageSection, TableColumn, TableSection } from './batchPageModel'
import { equipmentText, reportFields, type ReportFields } from './reportFields'
import { hiddenEventsNote, reportCursorRows, reportEventType, reportSectionRows } from './reportTables'
import { traceChart, type PlottedTrace } from './traceChartContent'
import type { JudgedLink, JudgingSettings } from '../rules/verdict'
import { verdictBlock, type NamedJudgedLink } from './verdictBlock'

export const TRACE_PAGE_TITLE = 'OTDR Trace Report'

/** One opened trace as the stores hold it; null for what has not arrived. */
export interface TraceData {
  path: string
  record: SORFile | null
  samples: TraceSamples | null
}

export interface TracePageInput {
  settings: ViewSettings
  /** The line under the title: maker, version and output time. */
  byline: string
  trace: TraceData
  /** Why the trace has no figures, as the traces table gives it. */
  error: string | null
  markers: readonly Marker[]
  cursors: readonly Cursor[]
  /** The cords and limits the batch was judged by. */
  judging: JudgingSettings
  /** The native judge's verdict: the trace's row's, a pair's analysis's; null when none has arrived. */
  judged: NamedJudgedLink | null
  /** The trace's own judged link (also on a pair's page): its event table's losses count from its start. */
  traceLink: JudgedLink | null
  /** For a pair: the trace shot from the other end and the analysis of the two. */
  pair: { b: TraceData; analysis: BidirectionalResult | null } | null
}

function column(title: string, numeric: boolean, weight = 1): TableColumn {
  return { title, numeric, weight }
}

function fieldSections(settings: ViewSettings, fields: ReportFields): FieldsSection[] {
  return [
    {
      kind: 'fields',
      heading: null,
      rows: [
        [['Cable ID', fields.cable], ['Fiber ID', fields.fibre], ['Operator', fields.operator]],
        [['Location A', fields.origin], ['Location B', fields.termination]],
      ],
    },
    {
      kind: 'fields',
      heading: 'Test Setup',
      rows: [
        [
          ['Wavelength', `${fields.wavelength} nm`],
          ['Pulsewidth', `${fields.pulseWidth} ns`],
          ['Range', formatDistance(settings, fields.range)],
        ],
        [
          ['Avg Time', `${fields.averagingTime} s`],
          ['IOR', fields.indexOfRefraction],
          ['Scatter', `${fields.scatter} dB`],
        ],
        [['Equipment', equipmentText(fields)]],
      ],
    },
    {
      kind: 'fields',
      heading: 'Summary',
      rows: [
        [
          ['Link Loss', `${fields.linkLoss} dB`],
          ['Link ORL', `${fields.linkReturnLoss} dB`],
          ['Fiber End', formatDistance(settings, fields.fibreEnd)],
          ['Events', String(fields.eventCount)],
        ],
      ],
    },
  ]
}

function verdictSection(input: TracePageInput): FieldsSection[] {
  if (input.judged == null) return []
  const block = verdictBlock(input.settings, input.judging, input.judged)
  // Each on a row of its own, across the page's width.
  const row = (label: string, value: string): [label: string, value: string][] => [[label, value]]
  const rows = [
    row('Result', block.result),
    row('Cords', block.cords),
    row('Limits', block.eventLimits),
    ...(block.linkLimits == null ? [] : [row('Link limits', block.linkLimits)]),
    row('Link', block.link),
    ...block.reasons.map((reason) => row('Reason', reason)),
    ...block.warnings.map((warning) => row('Warning', warning)),
  ]
  return [{ kind: 'fields', heading: 'Verdict', rows }]
}

function plotted(label: string, shown: TraceSamples, main: boolean): PlottedTrace {
  return { label, main, firstDistance: 0, step: shown.step, levels: shown.levels }
}

// A pair's traces as the window draws them: over the fibre, B mirrored by its own fibre end, each
// named by its direction. `shownA` is the page's own trace as plotted.
function chartTraces(input: TracePageInput, shownA: TraceSamples): PlottedTrace[] {
  const { settings, trace, pair } = input
  if (pair == null) return trace.samples == null ? [] : [plotted(baseName(trace.path), shownA, true)]
  const a = trace.samples == null ? null : plotted(directionLabel('A → B', trace.path, trace.record), shownA, true)
  const b =
    pair.b.samples == null
      ? null
      : plotted(directionLabel('B → A', pair.b.path, pair.b.record), displayTrace(settings, pair.b.path, pair.b.samples), false)
  return bothDirectionsTraces(a, b, fibreEndMetres(trace.record), fibreEndMetres(pair.b.record))
}

function bothDirectionsSections(
  settings: ViewSettings,
  pathA: string,
  pathB: string,
  analysis: BidirectionalResult | null,
): PageSection[] {
  if (analysis == null) {
    return [{ kind: 'note', text: `Both Directions: ${baseName(pathB)} has not been analysed with ${baseName(pathA)}.` }]
  }
  const link = bidirectionalLinkTexts(settings, analysis)
  const sections: PageSection[] = [
    {
      kind: 'fields',
      heading: 'Both Directions',
      rows: [
        [['Trace A', baseName(pathA)], ['Trace B', baseName(pathB)], ['Link', link.verdict]],
        [['Length A→B', link.lengthAToB], ['Length B→A', link.lengthBToA], ['Difference', link.lengthDifference]],
        [['Loss A→B', link.lossAToB], ['Loss B→A', link.lossBToA], ['Average Loss', link.lossAverage]],
        [['ORL A→B', link.returnLossAToB], ['ORL B→A', link.returnLossBToA]],
      ],
    },
    {
      kind: 'table',
      heading: null,
      columns: [
        column(`Position (${settings.distanceUnit})`, true, 0.6),
        column('Event', false, 3),
        column('A→B (dB)', true, 0.4),
        column('B→A (dB)', true, 0.4),
        column('Average (dB)', true, 0.4),
        column('Refl. A→B', true, 0.4),
        column('Refl. B→A', true, 0.4),
        column('Seen from', false, 0.6),
        column('Result', false, 0.5),
      ],
      rows: bidirectionalRows(settings, analysis).map((row) => [
        row.position,
        row.kind,
        row.lossAToB,
        row.lossBToA,
        row.lossAverage,
        row.reflectanceAToB,
        row.reflectanceBToA,
        row.seenFrom,
        // A row's key is its aligned event's place in the analysis.
        { verdict: analysis.events[row.key]?.verdict ?? null },
      ]),
    },
  ]
  if (link.sections.length > 0) {
    sections.push({
      kind: 'table',
      heading: null,
      columns: [column('Section', false, 2), column('A→B', true), column('B→A', true), column('Average', true)],
      rows: link.sections.map((section) => [
        `${section.from} → ${section.to}`,
        section.attenuationAToB,
        section.attenuationBToA,
        section.attenuationAverage,
      ]),
    })
  }
  return sections
}

// The cursors' levels are read off this page's own trace (`shown`, as plotted), as the report of
// this file alone shows them.
function cursorSections(input: TracePageInput, shown: TraceSamples): TableSection[] {
  if (input.cursors.length === 0) return []
  const { settings, trace } = input
  const traces = new Map([[trace.path, shown]])
  const rows = cursorRows(input.cursors, traces)
  const sections: TableSection[] = [
    {
      kind: 'table',
      heading: 'Cursor Measurements',
      columns: [column('Cursor', false), column('Distance', true), column('dB', true)],
      rows: reportCursorRows(settings, rows, trace.path).map((row) => [row.label, row.distance, row.level]),
    },
  ]
  const between = reportSectionRows(settings, sectionRows(rows), trace.path)
  if (between.length > 0) {
    sections.push({
      kind: 'table',
      heading: null,
      columns: [column('Section', false), column('Length', true), column('Loss', true), column('Slope', true)],
      rows: between.map((row) => [`${row.from.label} → ${row.to.label}`, row.length, row.levelChange, row.slope]),
    })
  }
  return sections
}

function markerSection(settings: ViewSettings, markers: readonly Marker[]): TableSection[] {
  if (markers.length === 0) return []
  return [
    {
      kind: 'table',
      heading: 'Annotations',
      columns: [column('Tag', false, 1), column('Distance', true, 0.6), column('Note', false, 3)],
      rows: markers.map((marker) => [marker.tag, formatDistance(settings, marker.distance_m), marker.note]),
    },
  ]
}

function eventSection(settings: ViewSettings, record: SORFile, link: JudgedLink | null): PageSection[] {
  const rows = linkEventRows(settings, record, link)
  if (rows.length === 0) return []
  const unit = settings.distanceUnit
  const hidden = hiddenEventsNote(hiddenEventNumbers(settings, record))
  return [
    {
      kind: 'table',
      heading: 'Link Events',
      columns: [
        column('#', true, 0.2),
        column(`Distance (${unit})`, true, 0.6),
        column('Type', false, 3),
        column('Loss (dB)', true, 0.6),
        column('Reflect. (dB)', true, 0.6),
        column('Cum. Loss (dB)', true, 0.7),
        column(`Slope (${attenuationUnitLabel(unit)})`, true, 0.6),
      ],
      rows: rows.map((row) => [
        String(row.number),
        row.distance,
        reportEventType(row),
        row.loss,
        row.reflectance,
        row.cumulativeLoss,
        row.slope,
      ]),
    },
    ...(hidden == null ? [] : [{ kind: 'note' as const, text: hidden }]),
  ]
}

export function tracePage(input: TracePageInput): PageContent {
  const { settings, trace } = input
  const fields = reportFields(trace.record)
  const header = {
    title: TRACE_PAGE_TITLE,
    byline: input.byline,
    file: baseName(trace.path),
    details: fields == null ? [] : [`Acquired: ${fields.acquired}`],
  }
  if (trace.record == null || fields == null) {
    return { header, sections: [{ kind: 'note', text: `No report: ${input.error ?? 'the trace has not been read.'}` }] }
  }
  const shown = displayTrace(settings, trace.path, trace.samples)
  const traces = chartTraces(input, shown)
  return {
    header,
    sections: [
      ...fieldSections(settings, fields),
      ...verdictSection(input),
      ...(traces.length === 0 ? [] : [traceChart(settings, traces, linkEvents(settings, trace.record), input.markers, input.cursors)]),
      ...(input.pair == null ? [] : bothDirectionsSections(settings, trace.path, input.pair.b.path, input.pair.analysis)),
      ...cursorSections(input, shown),
      ...markerSection(settings, input.markers),
      ...eventSection(settings, trace.record, input.traceLink),
    ],
  }
}
