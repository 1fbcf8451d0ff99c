import { describe, expect, it } from 'vitest'
import { fibreNameKey, pairTraces, type HandPairings } from './tracePairs'
import { failedRow, tableRow } from './traceTableFixtures'
import type { TraceTableRow } from './traceTable'

// Fibre F01 shot from the exchange (CO) and from the cabinet (CAB).
const east = tableRow('/job/east.sor', { fibre_id: 'F01', location_a: 'CO', location_b: 'CAB' })
const west = tableRow('/job/west.sor', { fibre_id: 'F01', location_a: 'CAB', location_b: 'CO', fibre_length_m: 10100 })

function pairsOf(rows: TraceTableRow[], hand?: HandPairings): string[] {
  return pairTraces(rows, hand).map((pair) => `${pair.a} + ${pair.b}${pair.byHand ? ' (by hand)' : ''}`)
}

describe('fibreNameKey', () => {
  it.each([
    { name: 'F01_A.sor', key: 'f01' },
    { name: 'f01-B.SOR', key: 'f01' },
    { name: 'F01 ab.sor', key: 'f01' },
    { name: 'F01.BA.sor', key: 'f01' },
    { name: 'F01_1550_rev.sor', key: 'f01_1550' },
    { name: 'F01.sor', key: 'f01' },
    { name: 'Cable_B.sor', key: 'cable' },
    { name: 'FAB.sor', key: 'fab' },
    { name: 'B.sor', key: 'b' },
    { name: '/folder/F02_a.sor', key: 'f02' },
  ])('$name gives "$key"', ({ name, key }) => {
    expect(fibreNameKey(name)).toBe(key)
  })
})

describe('pairTraces', () => {
  it.each([
    { name: 'the same fibre ID, ends swapped, lengths 1 % apart', rows: [east, west], pairs: ['/job/east.sor + /job/west.sor'] },
    {
      name: 'A is the row listed first',
      rows: [west, east],
      pairs: ['/job/west.sor + /job/east.sor'],
    },
    {
      name: 'matching names when a fibre ID is missing',
      rows: [tableRow('/job/F07_A.sor', { fibre_id: 'F07' }), tableRow('/job/f07-b.sor')],
      pairs: ['/job/F07_A.sor + /job/f07-b.sor'],
    },
    {
      name: 'the same name in two folders',
      rows: [tableRow('/east/F07.sor'), tableRow('/west/F07.sor')],
      pairs: ['/east/F07.sor + /west/F07.sor'],
    },
    {
      name: 'fibre IDs that differ, whatever the names',
      rows: [tableRow('/job/F07_A.sor', { fibre_id: 'F07' }), tableRow('/job/F07_B.sor', { fibre_id: 'F08' })],
      pairs: [],
    },
    {
      name: 'fibre IDs equal but for case and blanks',
      rows: [tableRow('/job/x.sor', { fibre_id: ' f01' }), tableRow('/job/y.sor', { fibre_id: 'F01 ' })],
      pairs: ['/job/x.sor + /job/y.sor'],
    },
    { name: 'lengths exactly 2 % apart', rows: [{ ...east, fibre_length_m: 9800 }, { ...west, fibre_length_m: 10000 }], pairs: ['/job/east.sor + /job/west.sor'] },
    { name: 'lengths just over 2 % apart', rows: [{ ...east, fibre_length_m: 9799 }, { ...west, fibre_length_m: 10000 }], pairs: [] },
    { name: 'a length missing', rows: [east, { ...west, fibre_length_m: null }], pairs: [] },
    { name: 'another wavelength', rows: [east, { ...west, wavelength_nm: 1310 }], pairs: [] },
    { name: 'ends not swapped', rows: [east, { ...west, location_a: 'CO', location_b: 'CAB' }], pairs: [] },
    {
      name: 'the same origin with the far ends left blank',
      rows: [east, { ...west, location_a: 'CO', location_b: null }],
      pairs: [],
    },
    {
      name: 'locations left blank on one trace',
      rows: [east, { ...west, location_a: ' ', location_b: null }],
      pairs: ['/job/east.sor + /job/west.sor'],
    },
    { name: 'a trace that gave no figures', rows: [east, { ...failedRow('/job/west.sor', 'Unable'), fibre_id: 'F01' }], pairs: [] },
    { name: 'names that do not match and no fibre IDs', rows: [tableRow('/a/F01.sor'), tableRow('/a/F02.sor')], pairs: [] },
  ])('$name', ({ rows, pairs }) => {
    expect(pairsOf(rows)).toEqual(pairs)
  })

  it('pairs none of three traces that could each be the fibre, but pairs the fibres beside them', () => {
    const repeat = { ...west, path: '/job/west-again.sor', file_name: 'west-again.sor' }
    const f02a = tableRow('/job/F02_A.sor')
    const f02b = tableRow('/job/F02_B.sor')
    expect(pairsOf([east, f02a, west, repeat, f02b])).toEqual(['/job/F02_A.sor + /job/F02_B.sor'])
  })

  it('pairs by hand over the automatic rule, and keeps unpaired rows single', () => {
    const third = tableRow('/job/third.sor', { fibre_id: 'F01', location_a: 'CAB', location_b: 'CO' })
    // Three candidates: nothing automatic until the user picks east with third.
    expect(pairsOf([east, west, third])).toEqual([])
    const byHand: HandPairings = { paired: [{ a: '/job/third.sor', b: '/job/east.sor', byHand: true }], unpaired: new Set() }
    expect(pairsOf([east, west, third], byHand)).toEqual(['/job/east.sor + /job/third.sor (by hand)'])
    const unpaired: HandPairings = { paired: [], unpaired: new Set(['/job/west.sor']) }
    expect(pairsOf([east, west], unpaired)).toEqual([])
  })

  it('leaves out a hand pair whose trace was closed, or whose trace a later hand pair repeats', () => {
    const hand: HandPairings = {
      paired: [
        { a: '/job/east.sor', b: '/job/closed.sor', byHand: true },
        { a: '/job/west.sor', b: '/job/x.sor', byHand: true },
        { a: '/job/west.sor', b: '/job/east.sor', byHand: true },
      ],
      unpaired: new Set(),
    }
    expect(pairsOf([east, west, tableRow('/job/x.sor')], hand)).toEqual(['/job/west.sor + /job/x.sor (by hand)'])
  })
})
