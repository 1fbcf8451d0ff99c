import { mount } from '@vue/test-utils'
import { Settings } from 'luxon'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { NOT_MEASURED } from '../rules/events'
import SummaryCards from './SummaryCards.vue'
import { endToEndLossText, fibreEndText, returnLossText } from './summaryCards'
import { reportFields } from './reportFields'
import { defaultViewSettings } from '../rules/settings'
import { fixedParameters, generalParameters, keyEvent, lastKeyEvent, sorRecord, supplierParameters } from '../rules/recordFixtures'
import { workspace } from './fixtures'
import { useViewSettingsStore } from '../store/viewSettings'

vi.mock('../bridge', () => ({ invoke: vi.fn(() => new Promise(() => {})) }))

let zone: typeof Settings.defaultZone
let locale: string
beforeEach(() => {
  zone = Settings.defaultZone
  locale = Settings.defaultLocale
  Settings.defaultZone = 'UTC'
  Settings.defaultLocale = 'en-US'
})
afterEach(() => {
  Settings.defaultZone = zone
  Settings.defaultLocale = locale
})

// The link measured from 0 m to the end of the fibre at 2042.18 m.
const record = sorRecord({
  fixed_parameters: fixedParameters({ date_time_stamp: 0, acquisition_range: 250000 }),
  general_parameters: generalParameters({ operator: 'JD', cable_id: 'C-7' }),
  supplier_parameters: supplierParameters({ supplier_name: 'ACME', optical_module_id: 'X2' }),
  key_events: {
    number_of_key_events: 1,
    key_events: [],
    last_key_event: lastKeyEvent({
      event_propogation_time: 100000,
      end_to_end_loss: 4300,
      end_to_end_marker_position_2: 100000,
      optical_return_loss: 38215,
    }),
  },
})

function cardTexts(wrapper: ReturnType<typeof mount>) {
  return wrapper.findAll('.card').map((card) => ({
    title: card.find('.card-header').text(),
    // The locale's date form may use a narrow no-break space before AM.
    lines: card.findAll('.card-body, .list-group-item').map((line) => line.text().replace(/\s+/g, ' ')),
  }))
}

describe('SummaryCards', () => {
  it('shows the end-to-end figures and the test parameters, empty fields as nothing', () => {
    workspace({ '/t/Span7.sor': { record } })
    const wrapper = mount(SummaryCards)
    expect(wrapper.find('h5').text()).toBe('Test Parameters')
    expect(cardTexts(wrapper)).toEqual([
      { title: 'End-to-End Loss', lines: ['4.3 dB (0.00 m – 2,042.18 m)'] },
      { title: 'Optical Return Loss', lines: ['38.215 dB'] },
      { title: 'Distance', lines: ['2,042.18 m'] },
      {
        title: 'Basic Information',
        lines: [
          'Wavelength: 1550 nm',
          'Pulsewidth: 100 ns',
          'Range: 5,105.46 m',
          'Averaging Time: 30 s',
          'Timestamp: January 1, 1970 at 12:00 AM UTC',
        ],
      },
      {
        title: 'Context',
        lines: ['Operator: JD', 'Fiber ID:', 'Cable ID: C-7', 'Originating:', 'Terminating:'],
      },
      {
        title: 'Test Equipment',
        lines: ['Optical Module: X2', 'Serial Number:', 'Mainframe:', 'Supplier: ACME'],
      },
    ])
  })

  it.each([
    { name: 'while comparing', compare: true, record },
    { name: 'without supplier parameters', compare: false, record: sorRecord({ supplier_parameters: null }) },
    { name: 'without key events', compare: false, record: sorRecord({ key_events: null }) },
  ])('is hidden $name', ({ compare, record }) => {
    const files = workspace({ '/t/a.sor': { record }, '/t/b.sor': {} })
    if (compare) {
      files.toggleCompare('/t/a.sor')
      files.toggleCompare('/t/b.sor')
    }
    expect(mount(SummaryCards).find('.summary-cards').exists()).toBe(false)
  })
})

describe('end-to-end figures', () => {
  it('show the em dash for a figure the instrument did not measure', () => {
    workspace({ '/t/Span7.sor': { record } })
    const last = lastKeyEvent({ end_to_end_loss: NOT_MEASURED, end_to_end_marker_position_2: 100000, optical_return_loss: NOT_MEASURED })
    expect(endToEndLossText(useViewSettingsStore().values, record, last)).toBe('— dB (0.00 m – 2,042.18 m)')
    expect(returnLossText(last)).toBe('— dB')
  })
})

// 100000 and 250000 units of 100 ps at group index 1.468 are 2042.18 m and 5105.46 m.
describe('the fibre end on the card and the report', () => {
  const coded = (number: number, time: number, code: string) =>
    keyEvent({ event_number: number, event_propogation_time: time, event_code: code })
  const recordOf = (events: ReturnType<typeof keyEvent>[], lastCode: string) =>
    sorRecord({
      key_events: {
        number_of_key_events: events.length + 1,
        key_events: events,
        last_key_event: lastKeyEvent({ event_number: events.length + 1, event_propogation_time: 250000, event_code: lastCode }),
      },
    })

  it.each([
    { name: 'the end event, not a ghost listed past it', record: recordOf([coded(1, 0, '1F9999'), coded(2, 100000, '0E9999')], '1F9999'), end: '2,042.18 m' },
    { name: 'the last key event where none is coded as the end', record: recordOf([coded(1, 100000, '0F9999')], '0F9999'), end: '5,105.46 m' },
    { name: 'past an end code at the start, which is the launch', record: recordOf([coded(1, 0, '1E9999')], '0E9999'), end: '5,105.46 m' },
  ])('is $name', ({ record: traced, end }) => {
    const settings = defaultViewSettings()
    expect(fibreEndText(settings, traced)).toBe(end)
    expect(reportFields(traced)?.fibreEnd).toBeCloseTo(Number(end.replace(/[, m]/g, '')), 2)
  })
})
