import { describe, expect, it } from 'vitest'
import { bidirectionalReply } from '../rules/bidirectionalFixtures'
import { defaultViewSettings, type DistanceSettings } from '../rules/settings'
import { DEFAULT_ACCEPTANCE_LIMITS, type JudgingSettings } from '../rules/verdict'
import { judgedLink } from '../rules/verdictFixtures'
import { tableRow } from './batchFixtures'
import { entryJudgedLink, limitsText, verdictBlock, type NamedJudgedLink } from './verdictBlock'

const metres = defaultViewSettings()
const miles: DistanceSettings = { distanceUnit: 'mi', useThousandsSeparator: true }

function judging(changes: Partial<JudgingSettings> = {}): JudgingSettings {
  return { launchCordM: 1000, receiveCordM: 1000, limits: { ...DEFAULT_ACCEPTANCE_LIMITS }, limitsName: null, ...changes }
}

const spliceReason = {
  event: 7,
  distance_m: 37718.79,
  what: 'splice loss',
  value: 0.222,
  limit: 0.2,
  text: 'Event 7 at 37,718.79 m: splice loss 0.222 dB > 0.20 dB',
}

function named(changes: Partial<NamedJudgedLink> = {}): NamedJudgedLink {
  return { ...judgedLink(), limits_name: null, ...changes }
}

describe('verdictBlock', () => {
  it.each([
    { name: 'a pass by limits never saved', judged: named(), line: 'Result: pass — limits: custom', pass: true },
    {
      name: 'a fail by a named set',
      judged: named({ verdict: 'fail', reasons: [spliceReason], limits_name: 'Acme 2024' }),
      line: 'Result: FAIL — limits: Acme 2024',
      pass: false,
    },
    { name: 'nothing judged', judged: named({ verdict: null }), line: 'Result: —', pass: true },
  ])('gives the verdict line for $name', ({ judged, line, pass }) => {
    const block = verdictBlock(metres, judging(), judged)
    expect(block.line).toBe(line)
    expect(block.pass).toBe(pass)
  })

  it.each([
    { name: 'both cords', cords: { launchCordM: 1000, receiveCordM: 1000 }, text: 'Launch cord 1,000 m · Receive cord 1,000 m' },
    { name: 'no cords', cords: { launchCordM: 0, receiveCordM: 0 }, text: 'none' },
    { name: 'a launch cord alone', cords: { launchCordM: 500.5, receiveCordM: 0 }, text: 'Launch cord 500.50 m · Receive cord none' },
  ])('gives the cords for $name', ({ cords, text }) => {
    expect(verdictBlock(metres, judging(cords), named()).cords).toBe(text)
  })

  it('gives the event limits, and the link limits only when set, in the display unit', () => {
    const defaults = verdictBlock(metres, judging(), named())
    expect(defaults.eventLimits).toBe('Splice loss ≤ 0.30 dB · Connector loss ≤ 0.75 dB · Reflectance ≤ -35.0 dB')
    expect(defaults.linkLimits).toBeNull()
    const linkLimits = { ...DEFAULT_ACCEPTANCE_LIMITS, maxLinkLossDb: 12, maxAttenuationDbPerKm: 0.25 }
    expect(verdictBlock(miles, judging({ limits: linkLimits }), named()).linkLimits).toBe(
      'Link loss ≤ 12.00 dB · Attenuation ≤ 0.402 dB/mi',
    )
  })

  it('gives the link between the cords, or none when the cords leave none', () => {
    const link = named({ link_start_m: 1000, link_end_m: 11000, link_length_m: 10000 })
    expect(verdictBlock(metres, judging(), link).link).toBe(
      '1,000.00 m – 11,000.00 m, length 10,000.00 m, loss 2.500 dB, attenuation 0.250 dB/km',
    )
    const none = named({ link_start_m: null, link_end_m: null, link_length_m: null, link_loss_db: null, verdict: null })
    expect(verdictBlock(metres, judging(), none).link).toBe('none')
  })

  it("gives each reason's and each warning's own text", () => {
    const judged = named({ verdict: 'fail', reasons: [spliceReason], warnings: ['The receive cord reaches past the fibre end.'] })
    const block = verdictBlock(metres, judging(), judged)
    expect(block.reasons).toEqual([spliceReason.text])
    expect(block.warnings).toEqual(['The receive cord reaches past the fibre end.'])
  })
})

describe('limitsText', () => {
  it("names the set, or calls limits never saved custom", () => {
    expect(limitsText(metres, judging({ limitsName: 'Acme 2024' }))).toMatch(/^Acme 2024: Splice loss ≤ 0\.30 dB/)
    expect(limitsText(metres, judging())).toMatch(/^custom: /)
  })
})

describe('entryJudgedLink', () => {
  it("takes a trace's from its row and a pair's from its analysis, with the set it was judged by", () => {
    const row = tableRow('a.sor', { verdict: 'fail', limits_name: 'Acme' })
    expect(entryJudgedLink({ kind: 'trace', row })).toBe(row)
    const analysis = { ...bidirectionalReply(), limits_name: 'Acme' }
    const pair = entryJudgedLink({ kind: 'pair', a: row, b: row, analysis })
    expect(pair?.verdict).toBe(analysis.link.verdict)
    expect(pair?.limits_name).toBe('Acme')
    expect(entryJudgedLink({ kind: 'pair', a: row, b: row, analysis: null })).toBeNull()
  })
})
