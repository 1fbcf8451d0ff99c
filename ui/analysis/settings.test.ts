import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia, type Pinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, ref } from 'vue'
import { useViewSettingsStore } from '../store/viewSettings'
import SettingsCard from './SettingsCard.vue'
import SettingsControls from './SettingsControls.vue'

vi.mock('../bridge', () => ({ invoke: vi.fn(), errorText: String }))

let pinia: Pinia
let settings: ReturnType<typeof useViewSettingsStore>

beforeEach(() => {
  pinia = createPinia()
  setActivePinia(pinia)
  settings = useViewSettingsStore()
})

// The controls with their card, as the analysis view puts them together.
const Settings = defineComponent({
  components: { SettingsCard, SettingsControls },
  setup: () => ({ open: ref(false) }),
  template: '<div><SettingsControls v-model="open" /><SettingsCard v-if="open" /></div>',
})

function mountSettings() {
  return mount(Settings, { global: { plugins: [pinia] } })
}

const thresholdInputs = (wrapper: ReturnType<typeof mountSettings>) =>
  wrapper.findAll<HTMLInputElement>('.settings-card .trace-thresholds input[type=number]')

describe('top bar controls', () => {
  it('offers the four units and stores the chosen one', async () => {
    const wrapper = mountSettings()
    expect(wrapper.get('label').text()).toMatch(/^Units/)
    const options = wrapper.findAll('option')
    expect(options.map((option) => [option.attributes('value'), option.text()])).toEqual([
      ['m', 'Meters (m)'],
      ['km', 'Kilometers (km)'],
      ['ft', 'Feet (ft)'],
      ['mi', 'Miles (mi)'],
    ])
    await wrapper.get('select').setValue('ft')
    expect(settings.distanceUnit).toBe('ft')
  })

  it('switches dBm', async () => {
    const wrapper = mountSettings()
    await wrapper.get('#dbm-toggle').setValue(true)
    expect(settings.unitDbm).toBe(true)
    expect(wrapper.get('label[for=dbm-toggle]').text()).toBe('dBm')
  })

  it('opens and closes the settings card with the toggle', async () => {
    const wrapper = mountSettings()
    const toggle = wrapper.get('button[title="Trace analysis thresholds + debug"]')
    expect(toggle.text()).toBe('⚙ Settings')
    expect(toggle.classes()).toContain('btn-outline-secondary')
    await toggle.trigger('click')
    expect(wrapper.find('.settings-card').exists()).toBe(true)
    expect(toggle.classes()).toContain('btn-secondary')
    await toggle.trigger('click')
    expect(wrapper.find('.settings-card').exists()).toBe(false)
  })
})

describe('settings card', () => {
  async function openCard() {
    const wrapper = mountSettings()
    await wrapper.get('button[title="Trace analysis thresholds + debug"]').trigger('click')
    return wrapper
  }

  it('shows its title, switch, caption, explanation and field texts', async () => {
    const card = (await openCard()).get('.settings-card')
    expect(card.get('.card-header > span').text()).toBe('Settings')
    expect(card.get('label[for=thousands-toggle]').text()).toBe('Show thousands separator (1,234)')
    expect(card.get('.settings-caption').text()).toBe('Trace Analysis')
    expect(card.get('.card-body p').text()).toBe(
      "Filter events in the events tables based on these thresholds. Events that don't meet a threshold are " +
        'hidden from the chart and tables (the underlying SOR data is untouched).',
    )
    expect(card.findAll('.trace-thresholds .form-label').map((label) => [label.get('strong').text(), label.text()])).toEqual([
      ['Loss Threshold', 'Loss Threshold (dB)'],
      ['Reflectance Threshold', 'Reflectance Threshold (dB)'],
      ['End of Fiber Threshold', 'End of Fiber Threshold (dB)'],
    ])
    expect(card.findAll('.trace-thresholds .form-text').map((help) => help.text())).toEqual([
      'Minimum non-reflective event loss (range 0.01–1)',
      'Minimum reflectance (range -10 to -70)',
      'Minimum end-of-fiber loss (range 1–10)',
    ])
  })

  it('shows the three thresholds with their ranges as stepper hints', async () => {
    const inputs = thresholdInputs(await openCard())
    expect(inputs.map((input) => input.element.value)).toEqual(['0.05', '-65', '3'])
    expect(inputs.map((input) => [input.attributes('step'), input.attributes('min'), input.attributes('max')])).toEqual([
      ['0.01', '0.01', '1'],
      ['1', '-70', '-10'],
      ['0.1', '1', '10'],
    ])
  })

  it('stores every entry at once, unclamped, and an empty field as 0', async () => {
    const [loss, reflectance, endOfFiber] = thresholdInputs(await openCard())
    await loss.setValue('5')
    await reflectance.setValue('-10')
    await endOfFiber.setValue('')
    expect([settings.lossThresholdDb, settings.reflectanceThresholdDb, settings.endOfFiberThresholdDb]).toEqual([5, -10, 0])
  })

  it('lets a negative entry be typed although its first character stores 0', async () => {
    const [, reflectance] = thresholdInputs(await openCard())
    await reflectance.setValue('')
    expect(settings.reflectanceThresholdDb).toBe(0)
    expect(reflectance.element.value).toBe('')
    await reflectance.setValue('-7')
    expect(settings.reflectanceThresholdDb).toBe(-7)
  })

  it('puts the defaults back into the fields on "Reset thresholds", leaving other settings', async () => {
    const wrapper = await openCard()
    settings.setUnitDbm(true)
    await wrapper.get('#thousands-toggle').setValue(false)
    const [loss, reflectance] = thresholdInputs(wrapper)
    await loss.setValue('0.5')
    await reflectance.setValue('-20')
    const reset = wrapper.findAll('.settings-card button').find((button) => button.text() === 'Reset thresholds')
    await reset?.trigger('click')
    expect(thresholdInputs(wrapper).map((input) => input.element.value)).toEqual(['0.05', '-65', '3'])
    expect([settings.useThousandsSeparator, settings.unitDbm, settings.distanceUnit]).toEqual([false, true, 'm'])
  })
})
