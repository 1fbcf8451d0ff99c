// The traces table as shown: each entry's figures (a pair's from the analysis of its two
// directions), the columns with their texts and sort keys, the text filter and the sort order.
import { verdictWord, type AlignedEvent } from './bidirectional'
import { isReflectiveDescription } from './events'
import type { Thresholds, ViewSettings } from './settings'
import { formatDistanceValue, formatFixed, hasText, MISSING } from './text'
import { entryRows, type TableEntry, type TraceTableRow } from './traceTable'
import { attenuationUnitLabel, convertAttenuation } from './units'

/** The figures of one line of the table; an absent figure is null. */
export interface EntryFigures {
  /** The file name, or both, A first. */
  files: string
  fibreId: string | null
  cableId: string | null
  wavelengthNm: number | null
  /** One pulse width, or a pair's two when they differ (A's first). */
  pulseWidthsNs: number[]
  lengthM: number | null
  lossDb: number | null
  attenuationDbPerKm: number | null
  returnLossDb: number | null
  events: number | null
  worstNonReflectiveLossDb: number | null
  worstReflectiveLossDb: number | null
  worstReflectanceDb: number | null
  /** Null when there was nothing to judge, or a pair's analysis has not arrived. */
  pass: boolean | null
  /** Why a trace gave no figures; a pair names its trace. */
  error: string | null
}

function rowFigures(row: TraceTableRow): EntryFigures {
  return {
    files: row.file_name,
    fibreId: hasText(row.fibre_id) ? row.fibre_id : null,
    cableId: hasText(row.cable_id) ? row.cable_id : null,
    wavelengthNm: row.wavelength_nm,
    pulseWidthsNs: row.pulse_width_ns == null ? [] : [row.pulse_width_ns],
    lengthM: row.fibre_length_m,
    lossDb: row.end_to_end_loss_db,
    attenuationDbPerKm: row.attenuation_db_per_km,
    returnLossDb: row.optical_return_loss_db,
    events: row.error == null ? row.shown_events : null,
    worstNonReflectiveLossDb: row.worst_non_reflective_loss_db,
    worstReflectiveLossDb: row.worst_reflective_loss_db,
    worstReflectanceDb: row.worst_reflectance_db,
    pass: row.pass,
    error: row.error,
  }
}

// The mean of the figures both have; the one figure when only one has it.
function averaged(a: number | null, b: number | null): number | null {
  if (a == null) return b
  if (b == null) return a
  return (a + b) / 2
}

function largest(values: (number | null)[]): number | null {
  const present = values.filter((value): value is number => value != null && Number.isFinite(value))
  return present.length === 0 ? null : Math.max(...present)
}

// The loss an aligned event is judged by: the average, or the one loss measured when only one
// direction saw the event.
function judgedLoss(event: AlignedEvent): number | null {
  return event.loss_average_db ?? event.loss_a_to_b_db ?? event.loss_b_to_a_db
}

function isShownAligned(thresholds: Thresholds, event: AlignedEvent): boolean {
  // A value not measured counts as 0, as for a single trace's events.
  if (isReflectiveDescription(event.kind)) {
    return (largest([event.reflectance_a_to_b_db, event.reflectance_b_to_a_db]) ?? 0) >= thresholds.reflectanceThresholdDb
  }
  return (judgedLoss(event) ?? 0) >= thresholds.lossThresholdDb
}

/**
 * A pair's figures. Once analysed: the mean of its two lengths, the analysis's average
 * end-to-end loss and that over the length, the mean of the two return losses, and the events
 * as lined up by the analysis, judged as a single trace's key events are: the last one (the far
 * end, where A's end meets B's launch) is neither counted nor among the worst; losses are the
 * judged ones and reflectances the larger of the two directions'. Until then the means of the
 * two rows' lengths, losses, slopes and return losses, and no events or verdict.
 */
function pairFigures(thresholds: Thresholds, entry: Extract<TableEntry, { kind: 'pair' }>): EntryFigures {
  const a = rowFigures(entry.a)
  const b = rowFigures(entry.b)
  const pulses = [...new Set([...a.pulseWidthsNs, ...b.pulseWidthsNs])]
  const common = {
    files: `${a.files} + ${b.files}`,
    fibreId: a.fibreId ?? b.fibreId,
    cableId: a.cableId ?? b.cableId,
    wavelengthNm: a.wavelengthNm ?? b.wavelengthNm,
    pulseWidthsNs: pulses,
    error: a.error == null ? b.error : a.error,
  }
  const analysis = entry.analysis
  if (analysis == null) {
    return {
      ...common,
      lengthM: averaged(a.lengthM, b.lengthM),
      lossDb: averaged(a.lossDb, b.lossDb),
      attenuationDbPerKm: averaged(a.attenuationDbPerKm, b.attenuationDbPerKm),
      returnLossDb: averaged(a.returnLossDb, b.returnLossDb),
      events: null,
      worstNonReflectiveLossDb: null,
      worstReflectiveLossDb: null,
      worstReflectanceDb: null,
      pass: null,
    }
  }
  const link = analysis.link
  const lengthM = (link.length_a_to_b_m + link.length_b_to_a_m) / 2
  const lossDb = link.end_to_end_loss_average_db
  const within = analysis.events.slice(0, -1)
  const reflective = within.filter((event) => isReflectiveDescription(event.kind))
  const nonReflective = within.filter((event) => !isReflectiveDescription(event.kind))
  return {
    ...common,
    lengthM,
    lossDb,
    attenuationDbPerKm: lossDb != null && lengthM > 0 ? lossDb / (lengthM / 1000) : null,
    returnLossDb: averaged(link.optical_return_loss_a_to_b_db, link.optical_return_loss_b_to_a_db),
    events: within.filter((event) => isShownAligned(thresholds, event)).length,
    worstNonReflectiveLossDb: largest(nonReflective.map(judgedLoss)),
    worstReflectiveLossDb: largest(reflective.map(judgedLoss)),
    worstReflectanceDb: largest(reflective.flatMap((event) => [event.reflectance_a_to_b_db, event.reflectance_b_to_a_db])),
    pass: link.pass,
  }
}

export function entryFigures(thresholds: Thresholds, entry: TableEntry): EntryFigures {
  return entry.kind === 'trace' ? rowFigures(entry.row) : pairFigures(thresholds, entry)
}

export type ColumnId =
  | 'file'
  | 'fibre'
  | 'cable'
  | 'wavelength'
  | 'pulse'
  | 'length'
  | 'loss'
  | 'attenuation'
  | 'returnLoss'
  | 'events'
  | 'worstNonReflective'
  | 'worstReflective'
  | 'worstReflectance'
  | 'result'

type SortKey = string | number | null

export interface TableColumn {
  id: ColumnId
  title: string
  /** What the title abbreviates. */
  description: string
  numeric: boolean
  text: (figures: EntryFigures) => string
  sortKey: (figures: EntryFigures) => SortKey
}

function wholeText(value: number | null): string {
  return value == null ? MISSING : String(value)
}

function verdictText(pass: boolean | null): string {
  return pass == null ? MISSING : verdictWord(pass)
}

/**
 * The columns in their order, for the display unit: lengths in it with its decimals, slopes in
 * its attenuation unit with 3 decimals, losses with 3 and reflectances and return losses with 2,
 * as in the Link Events table; an absent figure as "—". A fail sorts before a pass.
 */
export function tableColumns(settings: ViewSettings): TableColumn[] {
  const unit = settings.distanceUnit
  const text = (id: ColumnId, title: string, description: string, value: (f: EntryFigures) => string | null): TableColumn => ({
    id,
    title,
    description,
    numeric: false,
    text: (figures) => value(figures) ?? MISSING,
    sortKey: value,
  })
  const number = (
    id: ColumnId,
    title: string,
    description: string,
    value: (f: EntryFigures) => number | null,
    show: (value: number | null) => string,
  ): TableColumn => ({ id, title, description, numeric: true, text: (figures) => show(value(figures)), sortKey: value })
  const decimals = (count: number) => (value: number | null) => formatFixed(value, count)
  return [
    text('file', 'File', 'File name', (f) => f.files),
    text('fibre', 'Fiber ID', 'Fiber ID', (f) => f.fibreId),
    text('cable', 'Cable ID', 'Cable ID', (f) => f.cableId),
    number('wavelength', 'λ (nm)', 'Nominal wavelength', (f) => f.wavelengthNm, wholeText),
    {
      id: 'pulse',
      title: 'Pulse (ns)',
      description: 'Pulse width',
      numeric: true,
      text: (f) => (f.pulseWidthsNs.length === 0 ? MISSING : f.pulseWidthsNs.join(' / ')),
      sortKey: (f) => f.pulseWidthsNs[0] ?? null,
    },
    number('length', `Length (${unit})`, 'Fiber length: the last key event', (f) => f.lengthM, (m) =>
      formatDistanceValue(settings, m),
    ),
    number('loss', 'Loss (dB)', 'End-to-end loss', (f) => f.lossDb, decimals(3)),
    number('attenuation', `Atten. (${attenuationUnitLabel(unit)})`, 'Attenuation', (f) => f.attenuationDbPerKm, (value) =>
      formatFixed(value == null ? null : convertAttenuation(value, unit), 3),
    ),
    number('returnLoss', 'ORL (dB)', 'Optical return loss', (f) => f.returnLossDb, decimals(2)),
    number('events', 'Events', 'Key events shown', (f) => f.events, wholeText),
    number('worstNonReflective', 'Worst splice (dB)', 'Worst non-reflective event loss', (f) => f.worstNonReflectiveLossDb, decimals(3)),
    number('worstReflective', 'Worst conn. (dB)', 'Worst reflective event loss', (f) => f.worstReflectiveLossDb, decimals(3)),
    number('worstReflectance', 'Worst refl. (dB)', 'Worst reflectance', (f) => f.worstReflectanceDb, decimals(2)),
    {
      id: 'result',
      title: 'Result',
      description: 'Pass or fail against the acceptance limits',
      numeric: false,
      text: (f) => verdictText(f.pass),
      sortKey: (f) => (f.pass == null ? null : Number(f.pass)),
    },
  ]
}

export interface TableSort {
  column: ColumnId
  descending: boolean
}

/** The sort after a click on a column's title: ascending first, then the other way round. */
export function nextSort(sort: TableSort | null, column: ColumnId): TableSort {
  return sort?.column === column ? { column, descending: !sort.descending } : { column, descending: false }
}

const collator = new Intl.Collator('en', { numeric: true, sensitivity: 'base' })

function compareKeys(a: string | number, b: string | number): number {
  if (typeof a === 'number' && typeof b === 'number') return a - b
  return collator.compare(String(a), String(b))
}

/** The words the filter looks in: file names, fibre and cable IDs, locations, wavelength. */
export function searchText(entry: TableEntry): string {
  return entryRows(entry)
    .flatMap((row) => [row.file_name, row.fibre_id, row.cable_id, row.location_a, row.location_b, row.wavelength_nm])
    .filter((value) => value != null)
    .join('\n')
    .toLowerCase()
}

/** Whether an entry holds every word of the filter, in any case; a blank filter keeps all. */
export function matchesFilter(entry: TableEntry, filter: string): boolean {
  const words = filter.toLowerCase().split(/\s+/).filter((word) => word !== '')
  if (words.length === 0) return true
  const text = searchText(entry)
  return words.every((word) => text.includes(word))
}

export interface ViewOptions {
  /** The entry's figures, as entryFigures gives them (a caller may keep them worked out). */
  figuresOf: (entry: TableEntry) => EntryFigures
  filter: string
  sort: TableSort | null
}

/**
 * The entries the table shows: those matching the filter, sorted by the chosen column, either
 * way, entries without its figure last both ways and ties in the order given.
 */
export function viewEntries(entries: readonly TableEntry[], columns: readonly TableColumn[], options: ViewOptions): TableEntry[] {
  const kept = entries.filter((entry) => matchesFilter(entry, options.filter))
  const sort = options.sort
  const column = sort == null ? undefined : columns.find((candidate) => candidate.id === sort.column)
  if (sort == null || column === undefined) return kept
  const direction = sort.descending ? -1 : 1
  const keyed = kept.map((entry, index) => ({ entry, index, key: column.sortKey(options.figuresOf(entry)) }))
  keyed.sort((x, y) => {
    if (x.key == null || y.key == null) return x.key == null ? (y.key == null ? x.index - y.index : 1) : -1
    return direction * compareKeys(x.key, y.key) || x.index - y.index
  })
  return keyed.map((item) => item.entry)
}
