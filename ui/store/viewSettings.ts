import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import {
  DEFAULT_LOSS_THRESHOLD_DB,
  DEFAULT_REFLECTANCE_THRESHOLD_DB,
  defaultViewSettings,
  type ViewSettings,
} from '../rules/settings'
import type { DistanceUnit } from '../rules/types'

const DEFAULT_END_OF_FIBER_THRESHOLD_DB = 3

/**
 * What the user chose for the view: the display unit, the grouping switch, the event thresholds,
 * the dBm switch and each file's launch power. Every setting lives here; the view rules take
 * them as one value, `values`.
 */
export const useViewSettingsStore = defineStore('viewSettings', () => {
  const defaults = defaultViewSettings()
  const distanceUnit = ref<DistanceUnit>(defaults.distanceUnit)
  const lossThresholdDb = ref(defaults.lossThresholdDb)
  const reflectanceThresholdDb = ref(defaults.reflectanceThresholdDb)
  const endOfFiberThresholdDb = ref(DEFAULT_END_OF_FIBER_THRESHOLD_DB)
  const useThousandsSeparator = ref(defaults.useThousandsSeparator)
  const unitDbm = ref(defaults.unitDbm)
  const launchPowers = ref(new Map<string, number>())

  // What the view rules read, as one value; the launch powers stay the store's own map, so a
  // rule that reads one file's power follows a change of it.
  const values = computed<ViewSettings>(() => ({
    distanceUnit: distanceUnit.value,
    useThousandsSeparator: useThousandsSeparator.value,
    lossThresholdDb: lossThresholdDb.value,
    reflectanceThresholdDb: reflectanceThresholdDb.value,
    unitDbm: unitDbm.value,
    launchPowers: launchPowers.value,
  }))

  function setDistanceUnit(unit: DistanceUnit) {
    distanceUnit.value = unit
  }

  function setLossThreshold(value: number) {
    lossThresholdDb.value = value
  }

  function setReflectanceThreshold(value: number) {
    reflectanceThresholdDb.value = value
  }

  function setEndOfFiberThreshold(value: number) {
    endOfFiberThresholdDb.value = value
  }

  function resetThresholds() {
    lossThresholdDb.value = DEFAULT_LOSS_THRESHOLD_DB
    reflectanceThresholdDb.value = DEFAULT_REFLECTANCE_THRESHOLD_DB
    endOfFiberThresholdDb.value = DEFAULT_END_OF_FIBER_THRESHOLD_DB
  }

  function setUseThousandsSeparator(value: boolean) {
    useThousandsSeparator.value = value
  }

  function setUnitDbm(value: boolean) {
    unitDbm.value = value
  }

  function setLaunchPower(path: string, dbm: number) {
    launchPowers.value.set(path, dbm)
  }

  /** Drops what was chosen for a closed file alone. */
  function forgetFile(path: string) {
    launchPowers.value.delete(path)
  }

  return {
    distanceUnit,
    lossThresholdDb,
    reflectanceThresholdDb,
    endOfFiberThresholdDb,
    useThousandsSeparator,
    unitDbm,
    launchPowers,
    values,
    setDistanceUnit,
    setLossThreshold,
    setReflectanceThreshold,
    setEndOfFiberThreshold,
    resetThresholds,
    setUseThousandsSeparator,
    setUnitDbm,
    setLaunchPower,
    forgetFile,
  }
})

export type ViewSettingsStore = ReturnType<typeof useViewSettingsStore>
