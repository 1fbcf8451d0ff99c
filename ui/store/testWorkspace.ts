// Test fixtures for the views: small records, and a workspace store filled through its own
// actions with the native side answered from the fixtures.
// Test files using it mock the bridge: vi.mock('../bridge', () => ({ invoke: vi.fn() })).
import { flushPromises } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { vi } from 'vitest'
import { invoke } from '../bridge'
import { useFilesStore } from './files'
import { answerDataFetches } from './testDataFetch'
import {
  fixedParameters,
  generalParameters,
  keyEvent as plainKeyEvent,
  lastKeyEvent,
  sorRecord as plainSorRecord,
  supplierParameters,
  type GraphPoint,
} from '../rules/recordFixtures'
import type { Annotations, Cursor, KeyEvent, Marker, SORFile } from '../rules/types'

// With a group index of 1.0 light covers 299792458 m/s, so travel times invert exactly enough.
const groupIndexOne = 100000
const metresPerTimeUnit = 299792458 / 1e10

export function travelTime(metres: number): number {
  return metres / metresPerTimeUnit
}

export interface EventShape {
  at: number
  code?: string
  lossDb?: number
  reflectanceDb?: number
  markerAt?: number
}

export function keyEvent(number: number, shape: EventShape): KeyEvent {
  return plainKeyEvent(eventFields(number, shape))
}

function eventFields(number: number, shape: EventShape): Partial<KeyEvent> {
  return {
    event_number: number,
    event_propogation_time: travelTime(shape.at),
    event_loss: Math.round((shape.lossDb ?? 0.2) * 1000),
    event_reflectance: Math.round((shape.reflectanceDb ?? -50) * 1000),
    event_code: shape.code ?? '0F9999',
    marker_location_2: travelTime(shape.markerAt ?? shape.at),
  }
}

export interface RecordShape {
  events?: EventShape[]
  end?: EventShape
  noKeyEvents?: boolean
  noGeneralParameters?: boolean
}

export function sorRecord(shape: RecordShape = {}): SORFile {
  const events = shape.events ?? []
  return plainSorRecord({
    general_parameters: shape.noGeneralParameters ? null : generalParameters({ cable_id: 'C1' }),
    supplier_parameters: supplierParameters({ supplier_name: 'ACME' }),
    fixed_parameters: fixedParameters({ group_index: groupIndexOne, actual_wavelength: 15500, date_time_stamp: 0 }),
    key_events: shape.noKeyEvents
      ? null
      : {
          number_of_key_events: events.length + 1,
          key_events: events.map((event, i) => keyEvent(i + 1, event)),
          last_key_event: lastKeyEvent(eventFields(events.length + 1, { code: '0E9999', ...(shape.end ?? { at: 10000 }) })),
        },
  })
}

export interface FixtureFile {
  record?: SORFile
  graph?: GraphPoint[]
  cursors?: Cursor[]
  markers?: Marker[]
}

// Opens every fixture through the store's openFile, the native side answering from the table;
// a fixture without a graph never gets a summary, like a trace still loading.
export async function openWorkspace(fixtures: Record<string, FixtureFile>) {
  setActivePinia(createPinia())
  answerDataFetches((command, path) => {
    const fixture = fixtures[path]
    if (command === 'get_sorfile') return fixture.record ?? sorRecord()
    return fixture.graph == null ? new Promise(() => {}) : { graph: fixture.graph }
  })
  vi.mocked(invoke).mockImplementation(async (cmd: string, args: Record<string, unknown>) => {
    const fixture = fixtures[args.path as string]
    switch (cmd) {
      case 'load_annotations':
        return { markers: fixture.markers ?? [], cursors: fixture.cursors ?? [] }
      case 'open_sorfile':
        return args.path
      // No trace is judged: the views show their figures without a verdict.
      case 'get_trace_table':
        return []
      default:
        return null
    }
  })
  const files = useFilesStore()
  for (const path of Object.keys(fixtures)) files.openFile(path)
  await flushPromises()
  return files
}

// The annotations last sent to the native side for the file.
export function savedAnnotations(path: string): Annotations | undefined {
  const calls = vi.mocked(invoke).mock.calls.filter(([cmd, args]) => cmd === 'save_annotations' && args.path === path)
  return calls.at(-1)?.[1].annotations as Annotations | undefined
}
