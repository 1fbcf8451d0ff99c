// The settings kept across restarts (the cords, the current limits with their set's name, the
// saved limit sets, and whether the file list is folded away beside the traces table) as the
// native side stores them: one JSON object, its limits under the same names a limits file and
// the judging commands use. Reading is strict: a file with a wrong value or an unknown member is
// refused whole, naming the fault, and the defaults stay.
import { DEFAULT_ACCEPTANCE_LIMITS, type AcceptanceLimits } from './verdict'

/** A set of limits the user saved under a name. */
export interface LimitSet {
  name: string
  limits: AcceptanceLimits
}

export interface SavedSettings {
  launchCordM: number
  receiveCordM: number
  limits: AcceptanceLimits
  limitsName: string | null
  limitSets: LimitSet[]
  /** Whether the file list is folded away while the traces table is shown. */
  fileListCollapsed: boolean
}

/** The limits a run starts from when nothing was saved. */
export function defaultSavedSettings(): SavedSettings {
  return {
    launchCordM: 0,
    receiveCordM: 0,
    limits: { ...DEFAULT_ACCEPTANCE_LIMITS },
    limitsName: null,
    limitSets: [],
    fileListCollapsed: true,
  }
}

type Stored = Record<string, unknown>

function limitsJson(limits: AcceptanceLimits): Stored {
  return {
    max_non_reflective_loss_db: limits.maxNonReflectiveLossDb,
    max_reflective_loss_db: limits.maxReflectiveLossDb,
    max_reflectance_db: limits.maxReflectanceDb,
    max_link_loss_db: limits.maxLinkLossDb,
    max_attenuation_db_per_km: limits.maxAttenuationDbPerKm,
  }
}

/** The object `save_settings` stores. */
export function savedSettingsJson(settings: SavedSettings): Stored {
  return {
    launch_cord_m: settings.launchCordM,
    receive_cord_m: settings.receiveCordM,
    limits: limitsJson(settings.limits),
    limits_name: settings.limitsName,
    limit_sets: settings.limitSets.map((set) => ({ name: set.name, limits: limitsJson(set.limits) })),
    file_list_collapsed: settings.fileListCollapsed,
  }
}

class SettingsFault extends Error {}

// An object holding each of `keys`, and perhaps some of `optionalKeys`, and nothing else.
function objectAt(value: unknown, where: string, keys: readonly string[], optionalKeys: readonly string[] = []): Stored {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) throw new SettingsFault(`${where} is not an object`)
  const unknown = Object.keys(value).find((key) => !keys.includes(key) && !optionalKeys.includes(key))
  if (unknown !== undefined) throw new SettingsFault(`unknown member \`${unknown}\` in ${where}`)
  const missing = keys.find((key) => !(key in value))
  if (missing !== undefined) throw new SettingsFault(`${where} has no \`${missing}\``)
  return value as Stored
}

function numberAt(object: Stored, key: string, least: number | null = null): number {
  const value = object[key]
  if (typeof value !== 'number' || !Number.isFinite(value) || (least != null && value < least)) {
    throw new SettingsFault(`\`${key}\` is not a number${least == null ? '' : ` of at least ${least}`}: ${JSON.stringify(value)}`)
  }
  return value
}

function flagAt(object: Stored, key: string, absent: boolean): boolean {
  const value = object[key]
  if (value === undefined) return absent
  if (typeof value !== 'boolean') throw new SettingsFault(`\`${key}\` is not true or false: ${JSON.stringify(value)}`)
  return value
}

function nameAt(object: Stored, key: string): string {
  const value = object[key]
  if (typeof value !== 'string' || value.trim() === '') throw new SettingsFault(`\`${key}\` is not a name: ${JSON.stringify(value)}`)
  return value
}

const LIMIT_KEYS = [
  'max_non_reflective_loss_db',
  'max_reflective_loss_db',
  'max_reflectance_db',
  'max_link_loss_db',
  'max_attenuation_db_per_km',
] as const

function limitsFrom(value: unknown, where: string): AcceptanceLimits {
  const object = objectAt(value, where, LIMIT_KEYS)
  const linkLimit = (key: string) => (object[key] === null ? null : numberAt(object, key, 0))
  return {
    maxNonReflectiveLossDb: numberAt(object, 'max_non_reflective_loss_db'),
    maxReflectiveLossDb: numberAt(object, 'max_reflective_loss_db'),
    maxReflectanceDb: numberAt(object, 'max_reflectance_db'),
    maxLinkLossDb: linkLimit('max_link_loss_db'),
    maxAttenuationDbPerKm: linkLimit('max_attenuation_db_per_km'),
  }
}

export type SavedSettingsReading = { settings: SavedSettings } | { fault: string }

/** The settings in what `load_settings` answered, or why they cannot be taken. */
export function readSavedSettings(value: unknown): SavedSettingsReading {
  try {
    // Files saved before the file list could be folded away have no flag for it, and keep their limits.
    const object = objectAt(
      value,
      'the settings',
      ['launch_cord_m', 'receive_cord_m', 'limits', 'limits_name', 'limit_sets'],
      ['file_list_collapsed'],
    )
    const sets = object.limit_sets
    if (!Array.isArray(sets)) throw new SettingsFault('`limit_sets` is not a list')
    const limitSets = sets.map((set: unknown, index) => {
      const entry = objectAt(set, `limit set ${index + 1}`, ['name', 'limits'])
      return { name: nameAt(entry, 'name'), limits: limitsFrom(entry.limits, `limit set ${index + 1}'s limits`) }
    })
    const names = new Set(limitSets.map((set) => set.name))
    if (names.size !== limitSets.length) throw new SettingsFault('two limit sets have one name')
    return {
      settings: {
        launchCordM: numberAt(object, 'launch_cord_m', 0),
        receiveCordM: numberAt(object, 'receive_cord_m', 0),
        limits: limitsFrom(object.limits, '`limits`'),
        limitsName: object.limits_name === null ? null : nameAt(object, 'limits_name'),
        limitSets,
        fileListCollapsed: flagAt(object, 'file_list_collapsed', defaultSavedSettings().fileListCollapsed),
      },
    }
  } catch (error) {
    if (error instanceof SettingsFault) return { fault: error.message }
    throw error
  }
}
