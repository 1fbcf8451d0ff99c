import { createPinia, setActivePinia } from 'pinia'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { useAnnotationsStore } from '../store/annotations'
import { useFilesStore } from '../store/files'
import { useViewSettingsStore } from '../store/viewSettings'
import { installTestHook, type HookStores } from './testHook'

function stores(): HookStores {
  return { store: useFilesStore(), viewSettings: useViewSettingsStore(), annotations: useAnnotationsStore() }
}

afterEach(() => {
  delete window.webkit
  delete window.__traceloom
})

describe('test hook', () => {
  it('is not installed without the automation channel', () => {
    setActivePinia(createPinia())
    window.webkit = { messageHandlers: { command: { postMessage: vi.fn() } } }
    installTestHook(stores())
    expect(window.__traceloom).toBeUndefined()
  })

  it('answers dialogs, drops and prints through the automation channel', async () => {
    setActivePinia(createPinia())
    const postMessage = vi.fn(async (_message: string): Promise<unknown> => 'null')
    window.webkit = { messageHandlers: { automation: { postMessage } } }
    const given = stores()
    installTestHook(given)
    const hook = window.__traceloom
    expect([hook?.store, hook?.viewSettings, hook?.annotations]).toEqual([given.store, given.viewSettings, given.annotations])
    await hook?.answerNextOpenDialog(['/a.sor', '/b.sor'])
    await hook?.answerNextSaveDialog(null)
    await hook?.answerNextFolderDialog('/t/field')
    await hook?.simulateDrop(['/t/a.sor', '/t/field'])
    await hook?.printToPdf('/tmp/page.pdf')
    expect(postMessage.mock.calls.map(([message]) => JSON.parse(message))).toEqual([
      { op: 'answerNextDialog', kind: 'open', result: ['/a.sor', '/b.sor'] },
      { op: 'answerNextDialog', kind: 'save', result: null },
      { op: 'answerNextDialog', kind: 'folder', result: '/t/field' },
      { op: 'simulateDrop', paths: ['/t/a.sor', '/t/field'] },
      { op: 'printToPdf', path: '/tmp/page.pdf' },
    ])
  })
})
