import { describe, expect, it } from 'vitest'
import { bidirectionalReply } from './bidirectionalFixtures'
import { defaultViewSettings, type ViewSettings } from './settings'
import type { TableEntry, TraceTableRow } from './traceTable'
import { failedRow, tableRow } from './traceTableFixtures'
import {
  entryFigures,
  failingCells,
  matchesFilter,
  nextSort,
  shownColumns,
  tableColumns,
  tableLine,
  titleLines,
  viewEntries,
  type ColumnId,
  type LineState,
  type TableSort,
  verdictTooltip,
} from './traceTableView'

const settings = defaultViewSettings()

function trace(row: TraceTableRow): TableEntry {
  return { kind: 'trace', row }
}

function cellTexts(entry: TableEntry, view: ViewSettings = settings): Record<string, string> {
  const figures = entryFigures(view, entry)
  return Object.fromEntries(tableColumns(view).map((column) => [column.id, column.text(figures)]))
}

const east = tableRow('/job/east.sor', {
  fibre_id: 'F01',
  cable_id: 'C7',
  location_a: 'CO',
  location_b: 'CAB',
  pulse_width_ns: 100,
  fibre_length_m: 12345.678,
  end_to_end_loss_db: 4.4,
  attenuation_db_per_km: 0.3564,
  optical_return_loss_db: 32,
})
const west = tableRow('/job/west.sor', { fibre_id: 'F01', pulse_width_ns: 300, fibre_length_m: 12344.5, end_to_end_loss_db: 4.8 })

describe('a single trace', () => {
  it('shows its figures in the display unit and with fixed decimals', () => {
    expect(cellTexts(trace(east))).toEqual({
      file: 'east.sor',
      fibre: 'F01',
      cable: 'C7',
      wavelength: '1550',
      pulse: '100',
      length: '12,345.68',
      loss: '4.400',
      attenuation: '0.356',
      returnLoss: '32.00',
      events: '2',
      worstNonReflective: '0.100',
      worstReflective: '0.300',
      worstReflectance: '-50.00',
      result: 'pass',
    })
  })

  it('follows the unit in the titles and cells', () => {
    const miles: ViewSettings = { ...settings, distanceUnit: 'mi' }
    const titles = tableColumns(miles).map((column) => column.title)
    expect(titles).toContain('Length (mi)')
    expect(titles).toContain('Atten. (dB/mi)')
    expect(cellTexts(trace(east), miles)).toMatchObject({ length: '7.6712', attenuation: '0.574' })
  })

  it('shows a dash for every figure of a trace that gave none, and a failing verdict as FAIL', () => {
    const failed = cellTexts(trace(failedRow('/job/bad.sor', 'Unable to parse SOR data')))
    expect(Object.entries(failed).filter(([, text]) => text !== '—')).toEqual([['file', 'bad.sor']])
    expect(cellTexts(trace({ ...east, verdict: 'fail', pass: false })).result).toBe('FAIL')
  })
})

describe('the columns shown', () => {
  const shownIds = (rows: TraceTableRow[]) =>
    shownColumns(
      tableColumns(settings),
      rows.map((row) => entryFigures(settings, trace(row))),
    ).map((column) => column.id)

  it.each([
    { name: 'a column no line has a figure for is left out', rows: [west], missing: ['cable'] },
    { name: 'one line with a figure keeps its column', rows: [west, east], missing: [] },
    {
      name: 'lines that gave no figures keep only File and Result',
      rows: [failedRow('/job/bad.sor', 'Unable to parse SOR data')],
      missing: ['fibre', 'cable', 'wavelength', 'pulse', 'length', 'loss', 'attenuation', 'returnLoss', 'events', 'worstNonReflective', 'worstReflective', 'worstReflectance'],
    },
  ])('$name', ({ rows, missing }) => {
    const all = tableColumns(settings).map((column) => column.id)
    expect(shownIds(rows)).toEqual(all.filter((id) => !missing.includes(id)))
  })

  it.each([
    { title: 'Worst splice (dB)', lines: ['Worst splice', '(dB)'] },
    { title: 'Atten. (dB/km)', lines: ['Atten.', '(dB/km)'] },
    { title: 'Result', lines: ['Result'] },
  ])('folds "$title" before its unit', ({ title, lines }) => {
    expect(titleLines(title)).toEqual(lines)
  })
})

describe('which length and loss a trace shows', () => {
  const betweenCords = { link_start_m: 1000, link_end_m: 9000, link_length_m: 8000, link_loss_db: 1.6, link_attenuation_db_per_km: 0.2 }
  it.each([
    ['the file\'s own with no cords', {}, { length: '12,345.68', loss: '4.400', attenuation: '0.356' }],
    ['the file\'s own from a first event past 0 m', { ...betweenCords, link_start_event: 1, link_end_event: 3 }, { length: '12,345.68', loss: '4.400' }],
    ['the link\'s past a launch cord', { ...betweenCords, link_start_event: 2 }, { length: '8,000.00', loss: '1.600', attenuation: '0.200' }],
    ['the link\'s before a receive cord', { ...betweenCords, link_start_m: 0, link_end_event: 2 }, { length: '8,000.00', loss: '1.600', attenuation: '0.200' }],
  ])('%s', (_name, link, shown) => {
    expect(cellTexts(trace({ ...east, ...link }))).toMatchObject(shown)
  })
})

describe('the failing cells', () => {
  const reason = (what: string) => ({ event: null, distance_m: null, what, value: 1, limit: 0, text: what })
  it('names the column each reason is about, and none for a reason of no column', () => {
    const reasons = ['splice loss', 'splice loss', 'connector loss', 'reflectance', 'link loss', 'attenuation', 'bend'].map(reason)
    const cells = failingCells({ reasons })
    expect(Object.fromEntries([...cells].map(([column, list]) => [column, list.length]))).toEqual({
      worstNonReflective: 2,
      worstReflective: 1,
      worstReflectance: 1,
      loss: 1,
      attenuation: 1,
    })
  })

  it('tells the verdict with its set, or nothing before there is one', () => {
    expect(verdictTooltip({ verdict: null, limitsName: null, reasons: [], warnings: [] })).toBeNull()
    expect(verdictTooltip({ verdict: 'pass', limitsName: 'A', reasons: [], warnings: [] })).toBe('pass · A')
    expect(verdictTooltip({ verdict: null, limitsName: null, reasons: [], warnings: ['No link'] })).toBe('Not judged\nNo link')
  })
})

describe('a line as drawn', () => {
  const splice = { event: 7, distance_m: 640.5, what: 'splice loss', value: 0.2, limit: 0.1, text: 'Event 7: splice loss' }
  const reflectance = { event: 2, distance_m: 10, what: 'reflectance', value: -30, limit: -35, text: 'Event 2: reflectance' }
  const failing = tableRow('/job/f02.sor', { verdict: 'fail', pass: false, limits_name: 'Contract A', reasons: [splice, splice, reflectance] })
  const line = (entry: TableEntry, state: LineState = { byHand: true, analysisError: null }) =>
    tableLine(entry, entryFigures(settings, entry), tableColumns(settings), state)

  it('holds each column\'s text and why its figure fails, and the verdict with its reasons', () => {
    const drawn = line(trace(failing))
    expect(drawn.key).toBe('/job/f02.sor')
    expect(drawn.cells.map((cell) => cell.text)).toEqual(Object.values(cellTexts(trace(failing))))
    expect(Object.fromEntries(drawn.cells.filter((cell) => cell.failing !== null).map((cell) => [cell.id, cell.failing]))).toEqual({
      worstNonReflective: 'Event 7: splice loss\nEvent 7: splice loss',
      worstReflectance: 'Event 2: reflectance',
    })
    expect(drawn.verdictTooltip).toBe('FAIL · Contract A\nEvent 7: splice loss\nEvent 7: splice loss\nEvent 2: reflectance')
    expect([drawn.isPair, drawn.byHand, drawn.pass, drawn.error]).toEqual([false, false, false, null])
  })

  it('tells why a trace gave no figures before why a pair\'s analysis failed', () => {
    const pair: TableEntry = { kind: 'pair', a: east, b: west, analysis: null }
    expect(line(pair, { byHand: true, analysisError: 'No common event' })).toMatchObject({ isPair: true, byHand: true, error: 'No common event' })
    const broken: TableEntry = { ...pair, b: failedRow('/job/west.sor', 'Unable to parse SOR data') }
    expect(line(broken, { byHand: false, analysisError: 'No common event' }).error).toBe('Unable to parse SOR data')
  })
})

describe('a pair', () => {
  const pending: TableEntry = { kind: 'pair', a: east, b: west, analysis: null }
  const analysed: TableEntry = { ...pending, analysis: bidirectionalReply() }

  it('shows the two rows averaged and no verdict until analysed', () => {
    expect(cellTexts(pending)).toMatchObject({
      file: 'east.sor + west.sor',
      fibre: 'F01',
      cable: 'C7',
      pulse: '100 / 300',
      length: '12,345.09',
      loss: '4.600',
      events: '—',
      worstNonReflective: '—',
      result: '—',
    })
  })

  it('shows the link figures, the judged events and the verdict of the one analysis', () => {
    // The link: 12,345.089 m, 4.6 dB; return losses 32.15 and none.
    // Events: a connector (judged 0.4 dB, reflectances -50.5 and -48.25), a splice whose two
    // losses average 0.2 dB, a splice only B saw (0.412 dB), the fibre end.
    expect(cellTexts(analysed)).toMatchObject({
      length: '12,345.09',
      loss: '4.600',
      attenuation: '0.373',
      returnLoss: '32.15',
      events: '3',
      worstNonReflective: '0.412',
      worstReflective: '0.400',
      worstReflectance: '-48.25',
      result: 'FAIL',
    })
  })

  it('counts only the aligned events the display thresholds show', () => {
    expect(cellTexts(analysed, { ...settings, lossThresholdDb: 0.3, reflectanceThresholdDb: -49 }).events).toBe('2')
  })
})

describe('viewEntries', () => {
  const rows = [
    tableRow('/a/F10.sor', { fibre_id: 'F10', fibre_length_m: 900, verdict: 'pass', cable_id: 'North' }),
    tableRow('/a/F2.sor', { fibre_id: 'F2', fibre_length_m: null, verdict: null, location_a: 'Depot 4' }),
    tableRow('/a/F1.sor', { fibre_id: null, fibre_length_m: 1200, verdict: 'fail' }),
    tableRow('/a/F3.sor', { fibre_id: 'F3', fibre_length_m: 900, verdict: 'pass' }),
  ]
  const entries = rows.map(trace)
  const names = (sort: TableSort | null, filter = '') =>
    viewEntries(entries, tableColumns(settings), { figuresOf: (entry) => entryFigures(settings, entry), filter, sort }).map((entry) =>
      entry.kind === 'trace' ? entry.row.file_name : '',
    )

  it.each<{ name: string; column: ColumnId; ascending: string[]; descending: string[] }>([
    {
      name: 'numbers, blanks last and ties in list order both ways',
      column: 'length',
      ascending: ['F10.sor', 'F3.sor', 'F1.sor', 'F2.sor'],
      descending: ['F1.sor', 'F10.sor', 'F3.sor', 'F2.sor'],
    },
    {
      name: 'texts with their numbers in number order',
      column: 'fibre',
      ascending: ['F2.sor', 'F3.sor', 'F10.sor', 'F1.sor'],
      descending: ['F10.sor', 'F3.sor', 'F2.sor', 'F1.sor'],
    },
    {
      name: 'verdicts, failures first',
      column: 'result',
      ascending: ['F1.sor', 'F10.sor', 'F3.sor', 'F2.sor'],
      descending: ['F10.sor', 'F3.sor', 'F1.sor', 'F2.sor'],
    },
  ])('sorts $name', ({ column, ascending, descending }) => {
    expect(names({ column, descending: false })).toEqual(ascending)
    expect(names({ column, descending: true })).toEqual(descending)
  })

  it('keeps the list order unsorted', () => {
    expect(names(null)).toEqual(['F10.sor', 'F2.sor', 'F1.sor', 'F3.sor'])
  })

  it('keeps the entries holding every word of the filter, in any case, sorted', () => {
    expect(names({ column: 'length', descending: false }, '  f1 ')).toEqual(['F10.sor', 'F1.sor'])
    expect(names(null, 'depot F2')).toEqual(['F2.sor'])
    expect(names(null, 'north 1550')).toEqual(['F10.sor'])
    expect(names(null, 'south')).toEqual([])
  })

  it('finds a pair by the file name of either trace', () => {
    const pair: TableEntry = { kind: 'pair', a: east, b: west, analysis: null }
    expect([matchesFilter(pair, 'WEST'), matchesFilter(pair, 'cab'), matchesFilter(pair, 'north')]).toEqual([true, true, false])
  })

  it('turns a second click on a column the other way, and a click on another ascending', () => {
    const first = nextSort(null, 'loss')
    expect(first).toEqual({ column: 'loss', descending: false })
    expect(nextSort(first, 'loss')).toEqual({ column: 'loss', descending: true })
    expect(nextSort({ column: 'loss', descending: true }, 'file')).toEqual({ column: 'file', descending: false })
  })
})
