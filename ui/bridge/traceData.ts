// The bulk of an opened trace in the form the page keeps: the plotted levels with their
// distance step, and the record without the raw data points and vendor bytes the page never
// reads. Answered here from `get_summary` and `get_sorfile`; both reject with the native side's
// error text, like `invoke`.
// Through the bridge's own entry, so that tests replacing the bridge answer these as well.
import { invoke } from '.'

/** Sample i lies at `i * step` metres with level `levels[i]` dB. */
export interface TraceSamples {
  step: number
  levels: Float64Array
}

interface Summary {
  graph: [number, number][]
}

// All the bridge knows of a record: where the two bulky keys lie, when the record holds them.
interface BulkRecord {
  data_points?: { scale_factors: { data?: unknown }[] } | null
  proprietary_blocks?: { data?: unknown }[]
}

// The summary's distances are `i * step`, so its second sample's distance is the step itself.
export async function fetchTraceSamples(path: string): Promise<TraceSamples> {
  const { graph } = await invoke<Summary>('get_summary', { path })
  return {
    step: graph.length > 1 ? graph[1][0] : 0,
    levels: Float64Array.from(graph, ([, level]) => level),
  }
}

function withoutData<T extends { data?: unknown }>({ data: _data, ...rest }: T): Omit<T, 'data'> {
  return rest
}

// The bridge knows no record types: the caller names the record's type, as with `invoke`.
export async function fetchLeanRecord<LeanRecord>(path: string): Promise<LeanRecord> {
  const record = await invoke<BulkRecord>('get_sorfile', { path })
  const { data_points: points, proprietary_blocks: blocks } = record
  return {
    ...record,
    ...(points && { data_points: { ...points, scale_factors: points.scale_factors.map(withoutData) } }),
    ...(blocks && { proprietary_blocks: blocks.map(withoutData) }),
  } as LeanRecord
}
