import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import {
  DEFAULT_LOSS_THRESHOLD_DB,
  DEFAULT_REFLECTANCE_THRESHOLD_DB,
  defaultViewSettings,
  type ViewSettings,
} from '../rules/settings'
import type { DistanceUnit } from '../rules/types'
import { DEFAULT_ACCEPTANCE_LIMITS, type AcceptanceLimits, type JudgingSettings } from '../rules/verdict'

const DEFAULT_END_OF_FIBER_THRESHOLD_DB = 3

/**
 * What the user chose for the view: the display unit, the grouping switch, the event thresholds,
 * the dBm switch, each file's launch power, and what every verdict is judged by: the launch and
 * receive cords and the acceptance limits with their set's name. Every setting lives here; the
 * view rules take them as one value, `values`, and the judging commands as `judging`.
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
  /** Metres; 0 is no cord. */
  const launchCordM = ref(0)
  const receiveCordM = ref(0)
  const limits = ref<AcceptanceLimits>({ ...DEFAULT_ACCEPTANCE_LIMITS })
  /** The chosen limit set's name; null for limits not saved under a name. */
  const limitsName = ref<string | null>(null)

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

  // What every verdict is judged by, as one value: a change of any of it judges again.
  const judging = computed<JudgingSettings>(() => ({
    launchCordM: launchCordM.value,
    receiveCordM: receiveCordM.value,
    limits: { ...limits.value },
    limitsName: limitsName.value,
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

  function setLaunchCord(metres: number) {
    launchCordM.value = metres
  }

  function setReceiveCord(metres: number) {
    receiveCordM.value = metres
  }

  /** Changes one limit; the limits are then no longer the named set's. */
  function setLimit<Name extends keyof AcceptanceLimits>(name: Name, value: AcceptanceLimits[Name]) {
    limits.value[name] = value
    limitsName.value = null
  }

  function resetLimits() {
    limits.value = { ...DEFAULT_ACCEPTANCE_LIMITS }
    limitsName.value = null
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
    launchCordM,
    receiveCordM,
    limits,
    limitsName,
    values,
    judging,
    setDistanceUnit,
    setLossThreshold,
    setReflectanceThreshold,
    setEndOfFiberThreshold,
    resetThresholds,
    setUseThousandsSeparator,
    setUnitDbm,
    setLaunchPower,
    setLaunchCord,
    setReceiveCord,
    setLimit,
    resetLimits,
    forgetFile,
  }
})

export type ViewSettingsStore = ReturnType<typeof useViewSettingsStore>
