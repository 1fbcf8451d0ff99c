import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import {
  DEFAULT_LOSS_THRESHOLD_DB,
  DEFAULT_REFLECTANCE_THRESHOLD_DB,
  defaultViewSettings,
  type ViewSettings,
} from '../rules/settings'
import { defaultSavedSettings, type LimitSet, type SavedSettings } from '../rules/savedSettings'
import type { DistanceUnit } from '../rules/types'
import { DEFAULT_ACCEPTANCE_LIMITS, type AcceptanceLimits, type JudgingSettings } from '../rules/verdict'

const DEFAULT_END_OF_FIBER_THRESHOLD_DB = 3

/**
 * What the user chose for the view: the display unit, the grouping switch, the event thresholds,
 * the dBm switch, each file's launch power, what every verdict is judged by: the launch and
 * receive cords and the acceptance limits with their set's name, and the limit sets the user
 * saved; and whether the file list is folded away beside the traces table. Every setting lives here; the view rules take them as one value, `values`, the judging
 * commands as `judging`, and what is kept across restarts is `saved` (see settingsKeeper.ts).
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
  const limitSets = ref<LimitSet[]>([])
  const fileListCollapsed = ref(defaultSavedSettings().fileListCollapsed)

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

  // What is kept across restarts, as one value: a change of any of it is saved.
  const saved = computed<SavedSettings>(() => ({
    launchCordM: launchCordM.value,
    receiveCordM: receiveCordM.value,
    limits: { ...limits.value },
    limitsName: limitsName.value,
    limitSets: limitSets.value.map((set) => ({ name: set.name, limits: { ...set.limits } })),
    fileListCollapsed: fileListCollapsed.value,
  }))

  function applySaved(settings: SavedSettings) {
    launchCordM.value = settings.launchCordM
    receiveCordM.value = settings.receiveCordM
    limits.value = { ...settings.limits }
    limitsName.value = settings.limitsName
    limitSets.value = settings.limitSets.map((set) => ({ name: set.name, limits: { ...set.limits } }))
    fileListCollapsed.value = settings.fileListCollapsed
  }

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

  /**
   * Saves the current limits under `name` (trimmed), replacing a set of that name, and makes it
   * the chosen set. Answers why not for a blank name.
   */
  function saveLimitSet(name: string): string | null {
    const trimmed = name.trim()
    if (trimmed === '') return 'Give the limit set a name.'
    const set = { name: trimmed, limits: { ...limits.value } }
    const at = limitSets.value.findIndex((candidate) => candidate.name === trimmed)
    if (at < 0) limitSets.value.push(set)
    else limitSets.value[at] = set
    limitsName.value = trimmed
    return null
  }

  /** Takes the saved set's limits and name; an unknown name changes nothing. */
  function pickLimitSet(name: string) {
    const set = limitSets.value.find((candidate) => candidate.name === name)
    if (set === undefined) return
    limits.value = { ...set.limits }
    limitsName.value = set.name
  }

  /** Renames a saved set (and the chosen name with it); answers why not for a blank or taken name. */
  function renameLimitSet(from: string, to: string): string | null {
    const trimmed = to.trim()
    const set = limitSets.value.find((candidate) => candidate.name === from)
    if (set === undefined) return `No limit set is named "${from}".`
    if (trimmed === '') return 'Give the limit set a name.'
    if (trimmed !== from && limitSets.value.some((candidate) => candidate.name === trimmed)) {
      return `A limit set is already named "${trimmed}".`
    }
    set.name = trimmed
    if (limitsName.value === from) limitsName.value = trimmed
    return null
  }

  /** Deletes a saved set; the current limits stay, no longer under its name. */
  function deleteLimitSet(name: string) {
    limitSets.value = limitSets.value.filter((candidate) => candidate.name !== name)
    if (limitsName.value === name) limitsName.value = null
  }

  /** Folds the file list away beside the traces table, or brings it back. */
  function setFileListCollapsed(collapsed: boolean) {
    fileListCollapsed.value = collapsed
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
    limitSets,
    fileListCollapsed,
    values,
    judging,
    saved,
    applySaved,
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
    saveLimitSet,
    pickLimitSet,
    renameLimitSet,
    deleteLimitSet,
    setFileListCollapsed,
    forgetFile,
  }
})

export type ViewSettingsStore = ReturnType<typeof useViewSettingsStore>
