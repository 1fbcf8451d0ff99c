import { flushPromises } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { invoke } from '../bridge'
import { savedSettingsJson, type SavedSettings } from '../rules/savedSettings'
import { DEFAULT_ACCEPTANCE_LIMITS } from '../rules/verdict'
import { keepViewSettings } from './settingsKeeper'
import { useViewSettingsStore } from './viewSettings'

vi.mock('../bridge', () => ({
  invoke: vi.fn(),
  errorText: (error: unknown) => String(error),
}))

const contractA = { ...DEFAULT_ACCEPTANCE_LIMITS, maxNonReflectiveLossDb: 0.1, maxLinkLossDb: 12 }
const stored: SavedSettings = {
  launchCordM: 1000,
  receiveCordM: 500,
  limits: contractA,
  limitsName: 'Contract A',
  limitSets: [{ name: 'Contract A', limits: contractA }],
  fileListCollapsed: false,
}

let settings: ReturnType<typeof useViewSettingsStore>
let saves: unknown[]

function answerLoad(reply: () => Promise<unknown>) {
  vi.mocked(invoke).mockImplementation((cmd: string, args: Record<string, unknown>) => {
    if (cmd === 'load_settings') return reply() as never
    saves.push(args.settings)
    return Promise.resolve(null) as never
  })
}

beforeEach(() => {
  setActivePinia(createPinia())
  settings = useViewSettingsStore()
  saves = []
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

describe('keeping the settings across restarts', () => {
  it('takes the saved settings without saving them back, then saves every change', async () => {
    answerLoad(() => Promise.resolve(savedSettingsJson(stored)))
    await keepViewSettings(settings)
    expect(settings.saved).toEqual(stored)
    expect(settings.judging.limitsName).toBe('Contract A')
    await flushPromises()
    expect(saves).toEqual([])

    settings.setReceiveCord(1000)
    await flushPromises()
    settings.setLimit('maxReflectanceDb', -40)
    await flushPromises()
    expect(saves).toHaveLength(2)
    expect(saves[1]).toMatchObject({ receive_cord_m: 1000, limits_name: null, limits: { max_reflectance_db: -40 } })
  })

  it.each([
    ['nothing saved yet', () => Promise.resolve(null), false],
    ['a file that cannot be read', () => Promise.reject('The settings file is not a JSON object'), true],
    ['a file of the wrong shape', () => Promise.resolve({ ...savedSettingsJson(stored), colour: 'red' }), true],
  ])('keeps the defaults for %s', async (_name, reply, complains) => {
    answerLoad(reply)
    await keepViewSettings(settings)
    expect(settings.launchCordM).toBe(0)
    expect(settings.limits).toEqual(DEFAULT_ACCEPTANCE_LIMITS)
    expect(vi.mocked(console.error).mock.calls.length > 0).toBe(complains)
    // The bad file is replaced only by the next change, never on its own.
    await flushPromises()
    expect(saves).toEqual([])
  })
})

describe('limit sets', () => {
  it('saves, picks, renames and deletes a set, the chosen name following', () => {
    settings.setLimit('maxNonReflectiveLossDb', 0.1)
    expect(settings.saveLimitSet('  ')).toBe('Give the limit set a name.')
    expect(settings.saveLimitSet(' Contract A ')).toBeNull()
    expect(settings.limitsName).toBe('Contract A')

    settings.resetLimits()
    settings.saveLimitSet('Defaults')
    settings.pickLimitSet('Contract A')
    expect([settings.limitsName, settings.limits.maxNonReflectiveLossDb]).toEqual(['Contract A', 0.1])

    expect(settings.renameLimitSet('Contract A', 'Defaults')).toBe('A limit set is already named "Defaults".')
    expect(settings.renameLimitSet('Contract A', 'Contract B')).toBeNull()
    expect(settings.limitsName).toBe('Contract B')

    settings.setLimit('maxLinkLossDb', 9)
    expect(settings.limitsName).toBeNull()

    settings.pickLimitSet('Contract B')
    settings.deleteLimitSet('Contract B')
    expect(settings.limitSets.map((set) => set.name)).toEqual(['Defaults'])
    expect([settings.limitsName, settings.limits.maxNonReflectiveLossDb]).toEqual([null, 0.1])
  })

  it('keeps a saved set apart from later edits of the current limits', () => {
    settings.saveLimitSet('Contract A')
    settings.setLimit('maxReflectanceDb', -50)
    expect(settings.limitSets[0].limits.maxReflectanceDb).toBe(-35)
  })
})
