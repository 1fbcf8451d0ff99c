// The display thresholds' rule and the defaults, run from the case tables the native tests run too.
import { describe, expect, it } from 'vitest'
import { DEFAULT_ACCEPTANCE_LIMITS } from './verdict'
import { readCaseTable, type CaseThresholds } from './caseTables'
import { passesThresholds, visibleKeyEvents } from './events'
import { keyEvent, lastKeyEvent, sorRecord, viewSettings } from './recordFixtures'
import { defaultViewSettings, type Thresholds } from './settings'

interface StoredEvent {
  code: string
  loss: number
  reflectance: number
}

interface EventCase extends StoredEvent {
  name: string
  thresholds?: CaseThresholds
  shown: boolean
}

interface TraceCase {
  name: string
  events: StoredEvent[]
  thresholds?: CaseThresholds
  shown: number
}

interface DisplayDefaults {
  display_thresholds: Required<CaseThresholds>
  acceptance_limits: { max_non_reflective_loss_db: number; max_reflective_loss_db: number; max_reflectance_db: number }
}

const shownEvents = readCaseTable<{ events: EventCase[]; traces: TraceCase[] }>('shown_events.json')

// The defaults, replaced by the thresholds a case names.
function thresholdsOf(named: CaseThresholds = {}): Thresholds {
  return viewSettings({
    ...(named.loss_threshold_db != null && { lossThresholdDb: named.loss_threshold_db }),
    ...(named.reflectance_threshold_db != null && { reflectanceThresholdDb: named.reflectance_threshold_db }),
  })
}

function storedEvent(fields: StoredEvent, number: number) {
  return keyEvent({ event_number: number, event_code: fields.code, event_loss: fields.loss, event_reflectance: fields.reflectance })
}

describe('shown events, from the shared cases', () => {
  it('has cases of both kinds', () => {
    expect(shownEvents.events.length).toBeGreaterThan(0)
    expect(shownEvents.traces.length).toBeGreaterThan(0)
  })

  it.each(shownEvents.events)('event: $name', (row) => {
    expect(passesThresholds(thresholdsOf(row.thresholds), storedEvent(row, 1))).toBe(row.shown)
  })

  it.each(shownEvents.traces)('trace: $name', (row) => {
    const events = row.events.map((fields, i) => storedEvent(fields, i + 1))
    const last = lastKeyEvent({ event_number: events.length + 1, event_code: '0E9999' })
    const record = sorRecord({ key_events: { number_of_key_events: events.length + 1, key_events: events, last_key_event: last } })
    expect(visibleKeyEvents(thresholdsOf(row.thresholds), record)).toHaveLength(row.shown)
  })
})

describe('display defaults, from the shared cases', () => {
  const defaults = readCaseTable<DisplayDefaults>('display_defaults.json')

  it('starts the view from the shared display thresholds', () => {
    const settings = defaultViewSettings()
    expect({
      loss_threshold_db: settings.lossThresholdDb,
      reflectance_threshold_db: settings.reflectanceThresholdDb,
    }).toEqual(defaults.display_thresholds)
  })

  it('judges by the shared acceptance limits', () => {
    expect({
      max_non_reflective_loss_db: DEFAULT_ACCEPTANCE_LIMITS.maxNonReflectiveLossDb,
      max_reflective_loss_db: DEFAULT_ACCEPTANCE_LIMITS.maxReflectiveLossDb,
      max_reflectance_db: DEFAULT_ACCEPTANCE_LIMITS.maxReflectanceDb,
    }).toEqual(defaults.acceptance_limits)
  })
})
