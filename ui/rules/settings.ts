// The view settings, the one input of the rules that depends on what the user chose: the
// display unit, the grouping switch, the event thresholds, the dBm switch and the launch
// powers. The store holds them; every rule that reads one takes them as an argument.
import type { DistanceUnit } from './types'

export interface ViewSettings {
  distanceUnit: DistanceUnit
  useThousandsSeparator: boolean
  lossThresholdDb: number
  reflectanceThresholdDb: number
  unitDbm: boolean
  /** dBm by file path; a file without one starts at 0 dBm. */
  launchPowers: ReadonlyMap<string, number>
}

/** What the number texts read. */
export type GroupingSetting = Pick<ViewSettings, 'useThousandsSeparator'>
/** What the distance texts read. */
export type DistanceSettings = Pick<ViewSettings, 'distanceUnit' | 'useThousandsSeparator'>
/** What decides whether a key event is shown. */
export type Thresholds = Pick<ViewSettings, 'lossThresholdDb' | 'reflectanceThresholdDb'>
/** What moves a trace into dBm. */
export type LevelSettings = Pick<ViewSettings, 'unitDbm' | 'launchPowers'>

export const DEFAULT_LOSS_THRESHOLD_DB = 0.05
export const DEFAULT_REFLECTANCE_THRESHOLD_DB = -65

/** The settings every run starts from. */
export function defaultViewSettings(): ViewSettings {
  return {
    distanceUnit: 'm',
    useThousandsSeparator: true,
    lossThresholdDb: DEFAULT_LOSS_THRESHOLD_DB,
    reflectanceThresholdDb: DEFAULT_REFLECTANCE_THRESHOLD_DB,
    unitDbm: false,
    launchPowers: new Map(),
  }
}
