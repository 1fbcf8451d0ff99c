// Entries and records for the batch export's tests: a passing trace, a failing one, a trace that
// could not be read, and a pair of one fibre shot from both ends, with the records of the ones
// that were read.
import { bidirectionalReply } from '../rules/bidirectionalFixtures'
import { keyEvent, lastKeyEvent, sorRecord } from '../rules/recordFixtures'
import type { Thresholds } from '../rules/settings'
import type { TableEntry, TraceTableRow } from '../rules/traceTable'
import { failedRow, tableRow as baseRow } from '../rules/traceTableFixtures'
import { entryFigures, type EntryFigures } from '../rules/traceTableView'
import { summaryLines, type SummaryLine } from './batchCsv'
import { entryJudgedLink } from './verdictBlock'
import type { SORFile } from '../rules/types'
import { DEFAULT_ACCEPTANCE_LIMITS, type JudgingSettings, type VerdictReason } from '../rules/verdict'

/** A decoded trace of fibre F-07 of CABLE-1, shot from Hub towards Street, that passes. */
export function tableRow(name: string, changes: Partial<TraceTableRow> = {}): TraceTableRow {
  return baseRow(`/traces/${name}`, {
    fibre_id: 'F-07',
    cable_id: 'CABLE-1',
    location_a: 'Hub',
    location_b: 'Street',
    fibre_length_m: 12_345.678,
    end_to_end_loss_db: 4.5,
    attenuation_db_per_km: 0.3646,
    optical_return_loss_db: 32.15,
    worst_non_reflective_loss_db: 0.2,
    worst_reflective_loss_db: 0.5,
    worst_reflectance_db: -48.25,
    ...changes,
  })
}

export const passing = tableRow('east, 01.sor')
/** What the batch's traces were judged by: 1,000 m cords at both ends and the default limits. */
export const batchJudging: JudgingSettings = {
  launchCordM: 1000,
  receiveCordM: 1000,
  limits: { ...DEFAULT_ACCEPTANCE_LIMITS },
  limitsName: null,
}

export const spliceReason: VerdictReason = {
  event: 1,
  distance_m: 2042.18,
  what: 'splice loss',
  value: 0.412,
  limit: 0.3,
  text: 'Event 1 at 2,042.18 m: splice loss 0.412 dB > 0.30 dB',
}

export const failing = tableRow('F08.sor', {
  fibre_id: 'F-08',
  worst_non_reflective_loss_db: 0.412,
  verdict: 'fail',
  reasons: [spliceReason],
  pass: false,
})
/** A trace that could not be read: no figures, no link and no verdict. */
export const unreadable: TraceTableRow = failedRow('/traces/broken.sor', 'Unable to read file')
export const pairA = tableRow('F09-a.sor', { fibre_id: 'F-09', fibre_length_m: 12_000, optical_return_loss_db: null })
export const pairB = tableRow('F09-b.sor', { fibre_id: 'F-09', fibre_length_m: 12_010, end_to_end_loss_db: 4.7, location_a: 'Street', location_b: 'Hub' })

export const batchEntries: TableEntry[] = [
  { kind: 'trace', row: passing },
  { kind: 'trace', row: failing },
  { kind: 'trace', row: unreadable },
  { kind: 'pair', a: pairA, b: pairB, analysis: bidirectionalReply() },
]

// 100000 and 250000 units of 100 ps at group index 1.468 are 2042.183 m and 5105.457 m.
export function eventRecord(lossMilliDb: number): SORFile {
  const launch = keyEvent({
    event_number: 1,
    event_propogation_time: 100000,
    attenuation_coefficient_lead_in_fiber: 350,
    event_loss: lossMilliDb,
    event_reflectance: -45670,
    event_code: '1F9999',
  })
  const end = lastKeyEvent({ event_number: 2, event_propogation_time: 250000, event_loss: 21, event_reflectance: -20000, event_code: '0E9999' })
  return sorRecord({ key_events: { number_of_key_events: 2, key_events: [launch], last_key_event: end } })
}

/** The records of the batch's traces that were read. */
export const batchRecords = new Map<string, SORFile>([
  [passing.path, eventRecord(123)],
  [failing.path, eventRecord(412)],
  [pairA.path, eventRecord(100)],
  [pairB.path, eventRecord(200)],
])

/** Where the batch finds the records above; null for a trace that was not read. */
export const batchRecordOf = (path: string): SORFile | null => batchRecords.get(path) ?? null

/** Each entry's figures, worked out as the traces table does. */
export function tableFigures(thresholds: Thresholds, entries: readonly TableEntry[]): EntryFigures[] {
  return entries.map((entry) => entryFigures(thresholds, entry))
}

/** Each entry's summary line: its figures as the traces table works them out, and its verdict. */
export function tableSummaryLines(thresholds: Thresholds, entries: readonly TableEntry[]): SummaryLine[] {
  return summaryLines(tableFigures(thresholds, entries), entries.map(entryJudgedLink))
}
