import { describe, expect, it } from 'vitest'
import {
  bidirectionalArguments,
  bidirectionalLinkTexts,
  bidirectionalRows,
  bothDirectionsTraces,
  directionLabel,
  fibreEndMetres,
  isBidirectionalPair,
  mirroredOnto,
} from './bidirectional'
import { bidirectionalReply } from './bidirectionalFixtures'
import { fixedParameters, generalParameters, keyEvent, lastKeyEvent, sorRecord, viewSettings } from './recordFixtures'
import { DEFAULT_ACCEPTANCE_LIMITS, type JudgingSettings } from './verdict'

const defaultJudging: JudgingSettings = {
  launchCordM: 0,
  receiveCordM: 0,
  limits: DEFAULT_ACCEPTANCE_LIMITS,
  limitsName: null,
}

const at1550 = sorRecord({ general_parameters: generalParameters({ nominal_wavelength: 1550 }) })
const at1310 = sorRecord({ general_parameters: generalParameters({ nominal_wavelength: 1310 }) })
const withoutWavelength = sorRecord({ general_parameters: generalParameters({ nominal_wavelength: 0 }) })

describe('isBidirectionalPair', () => {
  it.each([
    { name: 'one nominal wavelength', a: at1550, b: at1550, pair: true },
    { name: 'different nominal wavelengths', a: at1550, b: at1310, pair: false },
    { name: 'no nominal wavelength in either', a: withoutWavelength, b: withoutWavelength, pair: false },
    { name: 'no general parameters', a: sorRecord({ general_parameters: null }), b: at1550, pair: false },
    { name: 'a record still loading', a: at1550, b: undefined, pair: false },
  ])('$name', ({ a, b, pair }) => {
    expect(isBidirectionalPair(a, b)).toBe(pair)
  })
})

describe('bidirectionalArguments', () => {
  it('sends the cords and limits and leaves the tolerance out while it is left to the analysis', () => {
    expect(bidirectionalArguments('/a.sor', '/b.sor', defaultJudging, null)).toEqual({
      path_a: '/a.sor',
      path_b: '/b.sor',
      launch_cord_m: 0,
      receive_cord_m: 0,
      max_non_reflective_loss_db: 0.3,
      max_reflective_loss_db: 0.75,
      max_reflectance_db: -35,
      max_link_loss_db: null,
      max_attenuation_db_per_km: null,
    })
  })

  it('sends a tolerance that is set, 0 included', () => {
    expect(bidirectionalArguments('/a.sor', '/b.sor', defaultJudging, 0)).toHaveProperty('tolerance_m', 0)
  })
})

describe('mirroredOnto', () => {
  // Three samples 2 m apart from 0 m on a 10 m fibre: on A's axis at 10, 8 and 6 m.
  const levels = new Float64Array([-1, -2, -3])
  const trace = { label: 'B', isCurrent: false, firstDistance: 0, step: 2, levels }

  it('places each sample at the fibre end less its own distance, with the same levels', () => {
    const mirrored = mirroredOnto(trace, 10)
    expect(mirrored).toEqual({ label: 'B', isCurrent: false, firstDistance: 10, step: -2, levels })
    expect(mirrored.levels).toBe(levels)
    expect([0, 1, 2].map((i) => mirrored.firstDistance + i * mirrored.step)).toEqual([10, 8, 6])
  })

  it('mirrors a trace that starts after 0 m', () => {
    expect(mirroredOnto({ ...trace, firstDistance: 1.5 }, 10)).toMatchObject({ firstDistance: 8.5, step: -2 })
  })
})

describe('bothDirectionsTraces', () => {
  // Samples 10 m apart from 0 m: A's last two lie past its fibre end at 40 m; B's, mirrored by
  // its own end at 40 m, run from 40 m down to -20 m.
  const sampled = (count: number) => ({ firstDistance: 0, step: 10, levels: Float64Array.from({ length: count }, (_, i) => -i) })
  const distances = (trace: { firstDistance: number; step: number; levels: Float64Array }) =>
    [...trace.levels].map((_, i) => trace.firstDistance + i * trace.step)

  it.each([
    { name: 'both over 0 m to A\'s end', endA: 40, endB: 40, a: [0, 10, 20, 30, 40], b: [40, 30, 20, 10, 0] },
    { name: 'B a little longer: its start past A\'s end left out', endA: 35, endB: 40, a: [0, 10, 20, 30], b: [30, 20, 10, 0] },
    { name: 'A\'s end unknown: over B\'s', endA: null, endB: 40, a: [0, 10, 20, 30, 40], b: [40, 30, 20, 10, 0] },
    { name: 'B\'s end unknown: A alone, over its own', endA: 40, endB: null, a: [0, 10, 20, 30, 40], b: null },
    { name: 'neither end known: A alone as it is', endA: null, endB: null, a: [0, 10, 20, 30, 40, 50, 60], b: null },
  ])('$name', ({ endA, endB, a, b }) => {
    const traces = bothDirectionsTraces(sampled(7), sampled(7), endA, endB)
    expect(traces.map(distances)).toEqual(b == null ? [a] : [a, b])
  })

  it('keeps the levels of the samples kept, without copying them', () => {
    const b = sampled(7)
    const [, mirrored] = bothDirectionsTraces(sampled(7), b, 40, 40)
    expect([...mirrored.levels]).toEqual([-0, -1, -2, -3, -4])
    expect(mirrored.levels.buffer).toBe(b.levels.buffer)
  })

  it('draws a trace that has not arrived as nothing, and the other still', () => {
    expect(bothDirectionsTraces(null, sampled(3), 40, 40).map(distances)).toEqual([[40, 30, 20]])
    expect(bothDirectionsTraces(sampled(3), null, 40, 40).map(distances)).toEqual([[0, 10, 20]])
  })
})

describe('directionLabel', () => {
  it.each([
    { name: 'the fibre ID, trimmed', fibre: ' F01 ', label: 'A → B: F01' },
    { name: "the file's name without a fibre ID", fibre: '  ', label: 'A → B: east.sor' },
  ])('$name', ({ fibre, label }) => {
    const record = sorRecord({ general_parameters: generalParameters({ fiber_id: fibre }) })
    expect(directionLabel('A → B', '/job/east.sor', record)).toBe(label)
  })

  it("is the file's name while the record has not arrived", () => {
    expect(directionLabel('B → A', 'C:\\job\\west.sor', undefined)).toBe('B → A: west.sor')
  })
})

describe('fibreEndMetres', () => {
  it('is the last key event by its travel time at the trace group index', () => {
    // 100000 units of 100 ps at group index 1.468 are 2042.18 m.
    const record = sorRecord({
      key_events: { number_of_key_events: 1, key_events: [], last_key_event: lastKeyEvent({ event_propogation_time: 100000 }) },
    })
    expect(fibreEndMetres(record)).toBeCloseTo(2042.183, 3)
  })

  it('is the fibre end event, not a ghost listed past it', () => {
    // The end-of-fibre event at 2,042.18 m; a reflection listed 11 km further is a ghost.
    const record = sorRecord({
      key_events: {
        number_of_key_events: 3,
        key_events: [
          keyEvent({ event_number: 1, event_propogation_time: 0, event_code: '1E9999' }),
          keyEvent({ event_number: 2, event_propogation_time: 100000, event_code: '1E9999' }),
        ],
        last_key_event: lastKeyEvent({ event_number: 3, event_propogation_time: 640000, event_code: '1F9999' }),
      },
    })
    expect(fibreEndMetres(record)).toBeCloseTo(2042.183, 3)
  })

  it.each([
    { name: 'no key events', record: sorRecord({ key_events: null }) },
    { name: 'no group index', record: sorRecord({ fixed_parameters: fixedParameters({ group_index: 0 }) }) },
    { name: 'no record', record: undefined },
  ])('is absent with $name', ({ record }) => {
    expect(fibreEndMetres(record)).toBeNull()
  })
})

describe('bidirectionalRows', () => {
  it('writes positions with 2 decimals, losses with 3, reflectances with 2, absent figures as a dash', () => {
    const rows = bidirectionalRows(viewSettings(), bidirectionalReply())
    expect(
      rows.map((row) => [
        row.position,
        row.kind,
        row.lossAToB,
        row.lossBToA,
        row.lossAverage,
        row.reflectanceAToB,
        row.reflectanceBToA,
        row.seenFrom,
        row.verdict,
      ]),
    ).toEqual([
      ['0.00', 'Found event - reflective', '0.500', '0.300', '0.400', '-50.50', '-48.25', 'both', 'pass'],
      ['4,000.02', 'Found event - non-reflective', '0.450', '-0.050', '0.200', '—', '—', 'both', 'pass'],
      ['7,250.50', 'Found event - non-reflective', '—', '0.412', '—', '—', '—', 'B→A only', 'FAIL'],
      ['12,345.68', 'End of fibre - reflective', '0.000', '0.000', '0.000', '-40.00', '-41.50', 'both', '—'],
    ])
    expect(rows.map((row) => row.pass)).toEqual([true, true, false, true])
  })

  it.each([
    { name: 'kilometres', settings: viewSettings({ distanceUnit: 'km' }), position: '12.35' },
    { name: 'feet without grouping', settings: viewSettings({ distanceUnit: 'ft', useThousandsSeparator: false }), position: '40504.19' },
  ] as const)('follows the unit and grouping: $name', ({ settings, position }) => {
    expect(bidirectionalRows(settings, bidirectionalReply()).at(-1)?.position).toBe(position)
  })
})

describe('bidirectionalLinkTexts', () => {
  it('writes lengths with the unit, losses in dB, absent figures as a dash and the verdict as a word', () => {
    const { sections, ...link } = bidirectionalLinkTexts(viewSettings(), bidirectionalReply())
    expect(link).toEqual({
      lengthAToB: '12,345.68 m',
      lengthBToA: '12,344.50 m',
      lengthDifference: '1.18 m',
      lossAToB: '4.500 dB',
      lossBToA: '4.700 dB',
      lossAverage: '4.600 dB',
      returnLossAToB: '32.15 dB',
      returnLossBToA: '—',
      linkLength: '12,345.09 m',
      linkLoss: '4.600 dB',
      linkAttenuation: '0.373 dB/km',
      pass: false,
      verdict: 'FAIL',
      reasons: [],
      warnings: [],
    })
    expect(sections).toEqual([
      { key: 0, from: '0.00 m', to: '4,000.02 m', attenuationAToB: '0.350 dB/km', attenuationBToA: '0.330 dB/km', attenuationAverage: '0.340 dB/km' },
      { key: 1, from: '4,000.02 m', to: '7,250.50 m', attenuationAToB: '—', attenuationBToA: '0.360 dB/km', attenuationAverage: '—' },
    ])
  })

  it('gives section attenuations per mile in miles', () => {
    const { sections, lengthAToB } = bidirectionalLinkTexts(viewSettings({ distanceUnit: 'mi' }), bidirectionalReply())
    expect([lengthAToB, sections[0].attenuationAverage]).toEqual(['7.6712 mi', '0.547 dB/mi'])
  })
})
