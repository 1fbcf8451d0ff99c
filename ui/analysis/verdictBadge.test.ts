import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import { tableRow, failedRow } from '../rules/traceTableFixtures'
import VerdictBadge from './VerdictBadge.vue'
import VerdictReasons from './VerdictReasons.vue'

const reason = { event: 7, distance_m: 37718.79, what: 'splice loss', value: 0.222, limit: 0.1, text: 'Event 7 at 37,718.79 m: splice loss 0.222 dB > 0.10 dB' }
const failing = tableRow('/job/f.sor', { verdict: 'fail', pass: false, limits_name: 'Contract A', reasons: [reason], warnings: ['A loss not measured counted as 0'] })

describe('the verdict by the heading', () => {
  it.each([
    ['nothing before the row arrives', null, null],
    ['nothing for a trace that gave no figures', failedRow('/job/bad.sor', 'Unable to parse OTDR file'), null],
    ['a pass without a set', tableRow('/job/p.sor'), 'pass'],
    ['a fail marked by more than colour, with the set', failing, '✕ FAIL · Contract A'],
    ['a dash when nothing was judged', tableRow('/job/n.sor', { verdict: null, pass: null }), '—'],
  ])('shows %s', (_name, row, text) => {
    const badge = mount(VerdictBadge, { props: { row } }).find('.verdict-badge')
    expect(badge.exists() ? badge.text() : null).toBe(text)
  })

  it('gives the reasons and warnings in the tooltip and beneath', () => {
    expect(mount(VerdictBadge, { props: { row: failing } }).get('.verdict-badge').attributes('title')).toBe(
      `${reason.text}\nA loss not measured counted as 0`,
    )
    const beneath = mount(VerdictReasons, { props: { row: failing } })
    expect(beneath.get('summary').text()).toBe('Why: 1 reason, 1 warning')
    expect(beneath.findAll('li').map((item) => item.text())).toEqual([`✕ ${reason.text}`, '⚠ A loss not measured counted as 0'])
    expect(mount(VerdictReasons, { props: { row: tableRow('/job/p.sor') } }).find('details').exists()).toBe(false)
  })
})
