// The page's lean fetches of an opened file's data, served by the native side over the app's
// own scheme instead of command replies in JSON: the plotted levels as bytes, and the record
// without the raw samples and vendor bytes the page never reads. Both answer only for a path
// `open_sorfile` has opened, in turn after every command sent before them.
import { errorText } from './webkit'

/** A plotted trace: sample i lies at `i * step` metres and has the level `levels[i]` in dB. */
export interface TraceSamples {
  step: number
  levels: Float64Array
}

const dataRoot = 'traceloom://localhost/data/'
const bytesPerNumber = Float64Array.BYTES_PER_ELEMENT

/** The reply to one data fetch; rejects with the native error text, or the network failure's. */
async function fetchData(body: 'samples' | 'record', path: string): Promise<Response> {
  try {
    const response = await fetch(`${dataRoot}${body}?path=${encodeURIComponent(path)}`)
    if (!response.ok) throw await response.text()
    return response
  } catch (error) {
    throw errorText(error)
  }
}

/**
 * The file's plotted trace, the same numbers `get_summary` answers: distance `i * step`
 * and level `levels[i]` of each sample, to the last bit.
 */
export async function fetchTraceSamples(path: string): Promise<TraceSamples> {
  const response = await fetchData('samples', path)
  let bytes: ArrayBuffer
  try {
    bytes = await response.arrayBuffer()
  } catch (error) {
    throw errorText(error)
  }
  if (bytes.byteLength < bytesPerNumber || bytes.byteLength % bytesPerNumber !== 0) {
    throw `the samples of ${path} came as ${bytes.byteLength} bytes, not a step and whole numbers`
  }
  // Little-endian doubles: the step, then one level per sample. Every platform the app runs
  // on is little-endian, so the levels are read in place.
  const step = new DataView(bytes).getFloat64(0, true)
  return { step, levels: new Float64Array(bytes, bytesPerNumber) }
}

/**
 * The file's record as `get_sorfile` answers it, except that its scale-factor groups and
 * vendor blocks come without their `data`. The caller names the record's type, as with `invoke`.
 */
export async function fetchLeanRecord<T>(path: string): Promise<T> {
  const response = await fetchData('record', path)
  try {
    return (await response.json()) as T
  } catch (error) {
    throw errorText(error)
  }
}
