import { describe, expect, it } from 'vitest'
import { defaultSavedSettings, readSavedSettings, savedSettingsJson } from './savedSettings'

const settings = {
  ...defaultSavedSettings(),
  launchCordM: 1000,
  limitsName: 'A',
  limitSets: [{ name: 'A', limits: { ...defaultSavedSettings().limits, maxAttenuationDbPerKm: 0.4 } }],
  fileListCollapsed: false,
}
const stored = savedSettingsJson(settings)
const limits = stored.limits as Record<string, unknown>

describe('reading the saved settings', () => {
  it('reads back what was written', () => {
    expect(readSavedSettings(JSON.parse(JSON.stringify(stored)))).toEqual({ settings })
  })

  it('keeps the limits of a file saved before the file list could be folded away, which starts folded', () => {
    const older = { ...stored, file_list_collapsed: undefined }
    expect(readSavedSettings(JSON.parse(JSON.stringify(older)))).toEqual({ settings: { ...settings, fileListCollapsed: true } })
  })

  it.each([
    ['not an object', [1], 'the settings is not an object'],
    ['an unknown member', { ...stored, theme: 'dark' }, 'unknown member `theme` in the settings'],
    ['a member missing', { ...stored, limit_sets: undefined }, 'the settings has no `limit_sets`'],
    ['a negative cord', { ...stored, receive_cord_m: -5 }, '`receive_cord_m` is not a number of at least 0: -5'],
    ['a cord as text', { ...stored, launch_cord_m: '1000' }, '`launch_cord_m` is not a number of at least 0: "1000"'],
    ['a link limit below 0', { ...stored, limits: { ...limits, max_link_loss_db: -1 } }, '`max_link_loss_db` is not a number of at least 0: -1'],
    ['a blank set name', { ...stored, limit_sets: [{ name: ' ', limits }] }, '`name` is not a name: " "'],
    ['a fold that is not a flag', { ...stored, file_list_collapsed: 'yes' }, '`file_list_collapsed` is not true or false: "yes"'],
    ['two sets of one name', { ...stored, limit_sets: [{ name: 'A', limits }, { name: 'A', limits }] }, 'two limit sets have one name'],
  ])('refuses %s', (_name, value, fault) => {
    const json = JSON.parse(JSON.stringify(value)) as unknown
    expect(readSavedSettings(json)).toEqual({ fault })
  })
})
