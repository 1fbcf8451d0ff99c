// The traces table as shown: each entry's figures (a pair's from the analysis of its two
// directions), the columns with their texts and sort keys, the text filter and the sort order.
// Verdicts are the native judge's, read as they come: nothing here decides one.
import type { AlignedEvent } from './bidirectional'
import { isReflectiveDescription } from './events'
import type { Thresholds, ViewSettings } from './settings'
import { formatDistanceValue, formatFixed, hasText, MISSING } from './text'
import { entryKey, entryRows, type TableEntry, type TraceTableRow } from './traceTable'
import { attenuationUnitLabel, convertAttenuation } from './units'
import { verdictText, type JudgedLink, type VerdictReason, type VerdictWord } from './verdict'

/** The figures of one line of the table; an absent figure is null. */
export interface EntryFigures {
  /** The file name, or both, A first. */
  files: string
  fibreId: string | null
  cableId: string | null
  wavelengthNm: number | null
  /** One pulse width, or a pair's two when they differ (A's first). */
  pulseWidthsNs: number[]
  /** The link's length, loss and attenuation, or the file's own when the link is the whole fibre. */
  lengthM: number | null
  lossDb: number | null
  attenuationDbPerKm: number | null
  /** Whether the length, loss and attenuation are the link's between the cords. */
  linkFigures: boolean
  returnLossDb: number | null
  events: number | null
  worstNonReflectiveLossDb: number | null
  worstReflectiveLossDb: number | null
  worstReflectanceDb: number | null
  /** The judge's verdict; null when there was nothing to judge, or a pair's analysis has not arrived. */
  verdict: VerdictWord | null
  /** The verdict as a flag, as `verdict` says it. */
  pass: boolean | null
  reasons: VerdictReason[]
  warnings: string[]
  /** The limit set's name the verdict was judged by. */
  limitsName: string | null
  /** Why a trace gave no figures; a pair names its trace. */
  error: string | null
}

function passOf(verdict: VerdictWord | null): boolean | null {
  return verdict == null ? null : verdict === 'pass'
}

/**
 * Whether the link leaves cords out of the fibre: then its length, loss and attenuation are what
 * the line shows. A link from the start (0 m, or the first event) to the fibre end is the whole
 * fibre, and the file's own figures stay as the instrument states them.
 */
function linkBetweenCords(link: JudgedLink): boolean {
  if (link.link_length_m == null) return false
  const fromStart = link.link_start_m === 0 || link.link_start_event === 1
  return !fromStart || link.link_end_event !== link.fibre_end_event
}

function rowFigures(row: TraceTableRow): EntryFigures {
  const fromLink = linkBetweenCords(row)
  return {
    files: row.file_name,
    fibreId: hasText(row.fibre_id) ? row.fibre_id : null,
    cableId: hasText(row.cable_id) ? row.cable_id : null,
    wavelengthNm: row.wavelength_nm,
    pulseWidthsNs: row.pulse_width_ns == null ? [] : [row.pulse_width_ns],
    lengthM: fromLink ? row.link_length_m : row.fibre_length_m,
    lossDb: fromLink ? row.link_loss_db : row.end_to_end_loss_db,
    attenuationDbPerKm: fromLink ? row.link_attenuation_db_per_km : row.attenuation_db_per_km,
    linkFigures: fromLink,
    returnLossDb: row.optical_return_loss_db,
    events: row.error == null ? row.shown_events : null,
    worstNonReflectiveLossDb: row.worst_non_reflective_loss_db,
    worstReflectiveLossDb: row.worst_reflective_loss_db,
    worstReflectanceDb: row.worst_reflectance_db,
    verdict: row.verdict,
    pass: passOf(row.verdict),
    reasons: row.reasons,
    warnings: row.warnings,
    limitsName: row.limits_name,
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
 * A pair's figures. Once analysed, all from that one analysis, so that the figures and the
 * verdict cannot disagree: the link's length, loss and attenuation, the mean of the two return
 * losses, and over the link's events but the fibre end (the ones judged) the count shown and
 * the worst figures: losses the judged ones, reflectances the larger of the two directions'.
 * Until then the means of the two rows' lengths, losses, slopes and return losses, and no
 * events or verdict.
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
    returnLossDb: averaged(a.returnLossDb, b.returnLossDb),
    error: a.error == null ? b.error : a.error,
  }
  const analysis = entry.analysis
  if (analysis == null) {
    return {
      ...common,
      lengthM: averaged(a.lengthM, b.lengthM),
      lossDb: averaged(a.lossDb, b.lossDb),
      attenuationDbPerKm: averaged(a.attenuationDbPerKm, b.attenuationDbPerKm),
      linkFigures: a.linkFigures && b.linkFigures,
      events: null,
      worstNonReflectiveLossDb: null,
      worstReflectiveLossDb: null,
      worstReflectanceDb: null,
      verdict: null,
      pass: null,
      reasons: [],
      warnings: [],
      limitsName: null,
    }
  }
  const link = analysis.link
  const judged = analysis.events.filter((event, index) => event.in_link && index + 1 !== link.fibre_end_event)
  const reflective = judged.filter((event) => isReflectiveDescription(event.kind))
  const nonReflective = judged.filter((event) => !isReflectiveDescription(event.kind))
  return {
    ...common,
    lengthM: link.link_length_m,
    lossDb: link.link_loss_db,
    attenuationDbPerKm: link.link_attenuation_db_per_km,
    linkFigures: true,
    returnLossDb: averaged(link.optical_return_loss_a_to_b_db, link.optical_return_loss_b_to_a_db),
    events: judged.filter((event) => isShownAligned(thresholds, event)).length,
    worstNonReflectiveLossDb: largest(nonReflective.map(judgedLoss)),
    worstReflectiveLossDb: largest(reflective.map(judgedLoss)),
    worstReflectanceDb: largest(reflective.flatMap((event) => [event.reflectance_a_to_b_db, event.reflectance_b_to_a_db])),
    verdict: link.verdict,
    pass: passOf(link.verdict),
    reasons: link.reasons,
    warnings: link.warnings,
    limitsName: analysis.limits_name,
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

// The column each kind of reason is about.
const REASON_COLUMNS: Record<string, ColumnId> = {
  'splice loss': 'worstNonReflective',
  'connector loss': 'worstReflective',
  reflectance: 'worstReflectance',
  'link loss': 'loss',
  attenuation: 'attenuation',
}

/** The reasons each cell of a failing line fails for, by column. */
export function failingCells(figures: Pick<EntryFigures, 'reasons'>): Map<ColumnId, VerdictReason[]> {
  const cells = new Map<ColumnId, VerdictReason[]>()
  for (const reason of figures.reasons) {
    const column = REASON_COLUMNS[reason.what]
    if (column === undefined) continue
    cells.set(column, [...(cells.get(column) ?? []), reason])
  }
  return cells
}

/** One cell of a line as the table draws it. */
export interface LineCell {
  id: ColumnId
  text: string
  numeric: boolean
  /** Why the cell's figure fails, one reason a line; null for a cell within the limits. */
  failing: string | null
}

/**
 * A line of the table as it is drawn, worked out once per change of its entry, the columns or
 * the settings, so that sorting, filtering and scrolling only place lines already made.
 */
export interface TableLine {
  /** The entry's key (entryKey). */
  key: string
  /** Texts by column, in the columns' order. */
  cells: LineCell[]
  isPair: boolean
  byHand: boolean
  /** Why the trace gave no figures, or why the pair's analysis failed. */
  error: string | null
  pass: boolean | null
  /** The verdict with its limit set, reasons and warnings; null before there is one. */
  verdictTooltip: string | null
}

/** What a line shows besides its figures: how its pair was made, why its analysis failed. */
export interface LineState {
  byHand: boolean
  analysisError: string | null
}

/** The line `figures` make under `columns`. */
export function tableLine(entry: TableEntry, figures: EntryFigures, columns: readonly TableColumn[], state: LineState): TableLine {
  const failing = failingCells(figures)
  return {
    key: entryKey(entry),
    cells: columns.map((column) => ({
      id: column.id,
      numeric: column.numeric,
      text: column.text(figures),
      failing: failing.get(column.id)?.map((reason) => reason.text).join('\n') ?? null,
    })),
    isPair: entry.kind === 'pair',
    byHand: entry.kind === 'pair' && state.byHand,
    error: figures.error ?? state.analysisError,
    pass: figures.pass,
    verdictTooltip: verdictTooltip(figures),
  }
}

/**
 * A line's tooltip: its verdict with the limit set's name, then each reason and warning on a
 * line of its own; null while there is no verdict and nothing to warn of.
 */
export function verdictTooltip(figures: Pick<EntryFigures, 'verdict' | 'limitsName' | 'reasons' | 'warnings'>): string | null {
  if (figures.verdict == null && figures.warnings.length === 0) return null
  const heading = figures.verdict == null ? 'Not judged' : verdictHeading(figures.verdict, figures.limitsName)
  return [heading, ...figures.reasons.map((reason) => reason.text), ...figures.warnings].join('\n')
}

/** The verdict with the limit set's name, as the badge and the tooltips say it: "pass · Contract A". */
export function verdictHeading(verdict: VerdictWord | null, limitsName: string | null): string {
  return limitsName == null ? verdictText(verdict) : `${verdictText(verdict)} · ${limitsName}`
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
    number(
      'length',
      `Length (${unit})`,
      'Length of the link between the cords; with no cords set, the fiber length the file states (to its fiber end event)',
      (f) => f.lengthM,
      (m) => formatDistanceValue(settings, m),
    ),
    number(
      'loss',
      'Loss (dB)',
      'Loss of the link between the cords; with no cords set, the end-to-end loss the file states',
      (f) => f.lossDb,
      decimals(3),
    ),
    number(
      'attenuation',
      `Atten. (${attenuationUnitLabel(unit)})`,
      'Attenuation of the link between the cords; with no cords set, the file\'s end-to-end loss over its length',
      (f) => f.attenuationDbPerKm,
      (value) =>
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
      description: 'Pass or fail of the link between the cords against the limits; the reasons are in the line\'s tooltip',
      numeric: false,
      text: (f) => verdictText(f.verdict),
      sortKey: (f) => (f.pass == null ? null : Number(f.pass)),
    },
  ]
}

// The columns every table shows, whatever its lines hold: which file a line is, and its answer.
const ALWAYS_SHOWN: readonly ColumnId[] = ['file', 'result']

/**
 * The columns worth their width: File and Result always, any other only when one of the lines
 * has a figure for it (a column of "—" tells nothing). `figures` are every line's, the filter
 * aside, so that typing in the filter never moves a column.
 */
export function shownColumns(columns: readonly TableColumn[], figures: readonly EntryFigures[]): TableColumn[] {
  return columns.filter(
    (column) => ALWAYS_SHOWN.includes(column.id) || figures.some((line) => column.text(line) !== MISSING),
  )
}

/**
 * A title as two lines where it ends in a unit ("Worst splice" over "(dB)"), so that a narrow
 * table can fold its titles rather than widen its columns; one line otherwise.
 */
export function titleLines(title: string): string[] {
  const unitAt = title.lastIndexOf(' (')
  return unitAt > 0 && title.endsWith(')') ? [title.slice(0, unitAt), title.slice(unitAt + 1)] : [title]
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

// Each entry's words, kept while the entry lives: typing in the filter reads them again per key.
const searchTexts = new WeakMap<TableEntry, string>()

/** The words the filter looks in: file names, fibre and cable IDs, locations, wavelength. */
export function searchText(entry: TableEntry): string {
  let text = searchTexts.get(entry)
  if (text === undefined) {
    text = entryRows(entry)
      .flatMap((row) => [row.file_name, row.fibre_id, row.cable_id, row.location_a, row.location_b, row.wavelength_nm])
      .filter((value) => value != null)
      .join('\n')
      .toLowerCase()
    searchTexts.set(entry, text)
  }
  return text
}

function filterWords(filter: string): string[] {
  return filter.toLowerCase().split(/\s+/).filter((word) => word !== '')
}

function holdsEvery(entry: TableEntry, words: readonly string[]): boolean {
  if (words.length === 0) return true
  const text = searchText(entry)
  return words.every((word) => text.includes(word))
}

/** Whether an entry holds every word of the filter, in any case; a blank filter keeps all. */
export function matchesFilter(entry: TableEntry, filter: string): boolean {
  return holdsEvery(entry, filterWords(filter))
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
  const words = filterWords(options.filter)
  const kept = words.length === 0 ? [...entries] : entries.filter((entry) => holdsEvery(entry, words))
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
