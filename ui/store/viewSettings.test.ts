import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it } from 'vitest'
import { useViewSettingsStore } from './viewSettings'

let settings: ReturnType<typeof useViewSettingsStore>

beforeEach(() => {
  setActivePinia(createPinia())
  settings = useViewSettingsStore()
})

describe('settings', () => {
  it('stores values unchecked and resets only the thresholds', () => {
    settings.setDistanceUnit('ft')
    settings.setUseThousandsSeparator(false)
    settings.setUnitDbm(true)
    settings.setLossThreshold(5)
    settings.setReflectanceThreshold(-200)
    settings.setEndOfFiberThreshold(0)
    expect([settings.lossThresholdDb, settings.reflectanceThresholdDb, settings.endOfFiberThresholdDb]).toEqual([5, -200, 0])
    settings.resetThresholds()
    expect([settings.lossThresholdDb, settings.reflectanceThresholdDb, settings.endOfFiberThresholdDb]).toEqual([0.05, -65, 3])
    expect([settings.distanceUnit, settings.useThousandsSeparator, settings.unitDbm]).toEqual(['ft', false, true])
  })
})
