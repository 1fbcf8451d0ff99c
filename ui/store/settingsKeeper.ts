import { watch } from 'vue'
import { errorText, invoke } from '../bridge'
import { readSavedSettings, savedSettingsJson } from '../rules/savedSettings'
import type { ViewSettingsStore } from './viewSettings'

/**
 * Keeps the settings that outlive a run: takes the saved ones (before anything is judged, so the
 * first table is judged by them), then saves on every change. A file that cannot be read or
 * taken leaves the defaults, says why on the console, and stays on disk until the next save.
 * Saves go one after another, so the last change is the one kept.
 */
export async function keepViewSettings(settings: ViewSettingsStore): Promise<void> {
  try {
    const stored = await invoke<unknown>('load_settings', {})
    if (stored != null) {
      const reading = readSavedSettings(stored)
      if ('fault' in reading) console.error(`The saved settings were not taken, the defaults are used: ${reading.fault}`)
      else settings.applySaved(reading.settings)
    }
  } catch (error) {
    console.error(`The saved settings could not be read, the defaults are used: ${errorText(error)}`)
  }
  let saving: Promise<unknown> = Promise.resolve()
  watch(
    () => settings.saved,
    (saved) => {
      const object = savedSettingsJson(saved)
      saving = saving
        .then(() => invoke<null>('save_settings', { settings: object }))
        .catch((error: unknown) => console.error(`The settings could not be saved: ${errorText(error)}`))
    },
  )
}
