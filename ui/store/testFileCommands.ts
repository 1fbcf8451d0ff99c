// Test support for the stores that talk to the native side: every command they send waits
// until the test answers it, so a test decides the order in which replies arrive.
// Test files using it mock the bridge and the data fetches:
//   vi.mock('../bridge', () => ({ invoke: vi.fn(), errorText: ... }))
//   vi.mock('../bridge/traceData', () => ({ fetchLeanRecord: vi.fn(), fetchTraceSamples: vi.fn() }))
import { flushPromises } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { vi } from 'vitest'
import { invoke } from '../bridge'
import { fetchLeanRecord, fetchTraceSamples } from '../bridge/traceData'
import type { Marker, SORFile } from '../rules/types'
import { useFilesStore } from './files'

/** One command a store sent, answered when the test says so. */
export interface PendingCall {
  cmd: string
  args: Record<string, unknown>
  resolve: (value: unknown) => void
  reject: (error: unknown) => void
}

let calls: PendingCall[] = []

/** A fresh set of stores whose commands wait for the test; console errors and warnings are kept quiet. */
export function holdCommands(): void {
  setActivePinia(createPinia())
  calls = []
  const pending = <T>(cmd: string, args: Record<string, unknown>) =>
    new Promise<T>((resolve, reject) => calls.push({ cmd, args, resolve: resolve as (value: unknown) => void, reject }))
  vi.mocked(invoke).mockImplementation(pending)
  // The record and the trace under the names of the commands whose results they carry.
  vi.mocked(fetchLeanRecord).mockImplementation((path: string) => pending('get_sorfile', { path }))
  vi.mocked(fetchTraceSamples).mockImplementation((path: string) => pending('get_summary', { path }))
  vi.spyOn(console, 'error').mockImplementation(() => {})
  vi.spyOn(console, 'warn').mockImplementation(() => {})
}

/** The unanswered commands, of one name or all. */
export function sent(cmd?: string): PendingCall[] {
  return calls.filter((call) => cmd === undefined || call.cmd === cmd)
}

/** Answers the oldest unanswered `cmd` for `path`. */
export async function answer(cmd: string, path: string, value: unknown) {
  takeCall(cmd, path).resolve(value)
  await flushPromises()
}

export async function fail(cmd: string, path: string, error: string) {
  takeCall(cmd, path).reject(error)
  await flushPromises()
}

function takeCall(cmd: string, path: string): PendingCall {
  const index = calls.findIndex((call) => call.cmd === cmd && call.args.path === path)
  if (index < 0) throw new Error(`no pending ${cmd} for ${path}`)
  return calls.splice(index, 1)[0]
}

export const record = (wavelength = 13100) => ({ fixed_parameters: { actual_wavelength: wavelength } }) as SORFile
export const summary = (...levels: number[]) => ({ step: 1, levels: Float64Array.from(levels) })
export const marker = (distance_m: number, tag = ''): Marker => ({ distance_m, tag, note: '', created_at: 0 })

/** A trace of `count` levels, each `level`: large ones without spreading them into arguments. */
export const filledSummary = (count: number, level: number) => ({ step: 1, levels: new Float64Array(count).fill(level) })

/** Opens `path` and answers all four commands successfully. */
export async function openAnswered(path: string, levels: number[] | Float64Array = [0], annotations: unknown = null) {
  useFilesStore().openFile(path)
  await answer('open_sorfile', path, path)
  await answer('get_sorfile', path, record())
  await answer('get_summary', path, Array.isArray(levels) ? summary(...levels) : { step: 1, levels })
  await answer('load_annotations', path, annotations)
}
