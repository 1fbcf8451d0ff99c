import { afterEach, describe, expect, it, vi } from 'vitest'
import { fetchLeanRecord, fetchTraceSamples } from '.'

function littleEndianDoubles(values: number[]): ArrayBuffer {
  const view = new DataView(new ArrayBuffer(values.length * 8))
  values.forEach((value, i) => view.setFloat64(i * 8, value, true))
  return view.buffer
}

function answer(response: Response | Error) {
  const fetch = vi.fn(async () => {
    if (response instanceof Error) throw response
    return response
  })
  vi.stubGlobal('fetch', fetch)
  return fetch
}

afterEach(() => {
  vi.unstubAllGlobals()
})

const path = '/home/ann/Span 7 & 8#?+.sor'
const query = '?path=%2Fhome%2Fann%2FSpan%207%20%26%208%23%3F%2B.sor'

describe('fetchTraceSamples', () => {
  it('reads the step and then one level per sample', async () => {
    const fetch = answer(new Response(littleEndianDoubles([0.20421829564032698, 20, -0, 65.535])))
    const samples = await fetchTraceSamples(path)
    expect(fetch).toHaveBeenCalledWith(`traceloom://localhost/data/samples${query}`)
    expect(samples.step).toBe(0.20421829564032698)
    expect(Array.from(samples.levels)).toEqual([20, -0, 65.535])
    expect(Object.is(samples.levels[1], -0)).toBe(true)
  })

  it('takes a trace without samples', async () => {
    answer(new Response(littleEndianDoubles([1.5])))
    const samples = await fetchTraceSamples(path)
    expect(samples.step).toBe(1.5)
    expect(samples.levels).toHaveLength(0)
  })

  it.each([
    { name: 'no bytes', bytes: 0 },
    { name: 'less than one number', bytes: 7 },
    { name: 'a broken number', bytes: 20 },
  ])('rejects $name with a text', async ({ bytes }) => {
    answer(new Response(new ArrayBuffer(bytes)))
    await expect(fetchTraceSamples(path)).rejects.toBe(
      `the samples of ${path} came as ${bytes} bytes, not a step and whole numbers`,
    )
  })
})

describe('fetchLeanRecord', () => {
  it('parses the record', async () => {
    const fetch = answer(new Response('{"data_points":{"scale_factors":[{"n_points":2,"scale_factor":1000}]}}'))
    await expect(fetchLeanRecord(path)).resolves.toEqual({
      data_points: { scale_factors: [{ n_points: 2, scale_factor: 1000 }] },
    })
    expect(fetch).toHaveBeenCalledWith(`traceloom://localhost/data/record${query}`)
  })

  it('rejects a reply that is not JSON with a text', async () => {
    answer(new Response('{"map":'))
    await expect(fetchLeanRecord(path)).rejects.toEqual(expect.any(String))
  })
})

describe.each([
  { name: 'fetchTraceSamples', fetchData: fetchTraceSamples },
  { name: 'fetchLeanRecord', fetchData: fetchLeanRecord },
])('$name', ({ fetchData }) => {
  it.each([
    { status: 404, text: 'Unable to retrieve SOR data for path' },
    { status: 422, text: 'Unable to retrieve summary data for path' },
    { status: 400, text: 'bad data request: the query names no `path`' },
  ])('rejects a $status reply with its text', async ({ status, text }) => {
    answer(new Response(text, { status, headers: { 'Content-Type': 'text/plain; charset=utf-8' } }))
    await expect(fetchData(path)).rejects.toBe(text)
  })

  it('rejects a network failure with its message', async () => {
    answer(new TypeError('Load failed'))
    await expect(fetchData(path)).rejects.toBe('Load failed')
  })
})
