import { afterEach, describe, expect, it, vi } from 'vitest'
import { mapInSlices, SLICE_MS } from './batchSlices'

// Each item's work takes 3 ms of the page's clock.
function clockedWork(clock: { now: number }, done: number[]) {
  return (item: number) => {
    clock.now += 3
    done.push(item)
    return item * 10
  }
}

afterEach(() => {
  vi.restoreAllMocks()
})

describe('mapInSlices', () => {
  it('works through every item in order, giving the window a turn once a slice has run its time', async () => {
    const clock = { now: 0 }
    vi.spyOn(performance, 'now').mockImplementation(() => clock.now)
    const pauses: number[] = []
    const done: number[] = []
    const timeout = setTimeout
    vi.spyOn(globalThis, 'setTimeout').mockImplementation(((resume: () => void) => {
      pauses.push(done.length)
      return timeout(resume, 0)
    }) as typeof setTimeout)

    expect(await mapInSlices([1, 2, 3, 4, 5, 6, 7], clockedWork(clock, done), new AbortController().signal)).toEqual([10, 20, 30, 40, 50, 60, 70])
    // 8 ms slices of 3 ms items: a pause after every third.
    expect(SLICE_MS).toBe(8)
    expect(pauses).toEqual([3, 6])
  })

  it('stops at the pause after a cancel, with an AbortError', async () => {
    const clock = { now: 0 }
    vi.spyOn(performance, 'now').mockImplementation(() => clock.now)
    const controller = new AbortController()
    const done: number[] = []
    const work = clockedWork(clock, done)
    const mapping = mapInSlices([1, 2, 3, 4, 5, 6], (item) => (item === 2 ? (controller.abort(), work(item)) : work(item)), controller.signal)

    await expect(mapping).rejects.toMatchObject({ name: 'AbortError' })
    expect(done).toEqual([1, 2, 3])
  })

  it('starts nothing for a signal already aborted', async () => {
    const controller = new AbortController()
    controller.abort()
    const work = vi.fn()
    await expect(mapInSlices([1], work, controller.signal)).rejects.toMatchObject({ name: 'AbortError' })
    expect(work).not.toHaveBeenCalled()
  })
})
