// The file list beside the main area: always beside the trace view, folded away to its toggle
// beside the traces table until the user brings it back, as the kept setting says.
import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h } from 'vue'
import { useFilesStore } from '../store/files'
import { useMainViewStore } from '../store/mainView'
import { useViewSettingsStore } from '../store/viewSettings'
import HomeView from './HomeView.vue'

vi.mock('../bridge', () => ({ invoke: vi.fn(), openDialog: vi.fn(), errorText: String }))

// The main area as a button that switches the view it shows.
const MainStub = defineComponent({
  setup() {
    const mainView = useMainViewStore()
    return () =>
      h(
        'button',
        { class: 'switch-view', onClick: () => (mainView.shown = mainView.shown === 'table' ? 'trace' : 'table') },
        mainView.shown,
      )
  },
})

beforeEach(() => setActivePinia(createPinia()))

function mountHome() {
  const wrapper = mount(HomeView, { global: { stubs: { Main: MainStub } } })
  // Whether the list shows, and whether its toggle says it is open (null: no toggle).
  const layout = () => {
    const toggle = wrapper.find('.file-list-toggle')
    return { list: wrapper.find('.file-list').exists(), toggle: toggle.exists() ? toggle.attributes('aria-expanded')! : null }
  }
  return { wrapper, layout }
}

describe('HomeView', () => {
  it('folds the file list away beside the table, brings it back on a click, and keeps the choice', async () => {
    const { wrapper, layout } = mountHome()
    const settings = useViewSettingsStore()
    expect(layout()).toEqual({ list: true, toggle: null })
    await wrapper.get('button.switch-view').trigger('click')
    expect(layout()).toEqual({ list: false, toggle: 'false' })
    await wrapper.get('button.show-file-list').trigger('click')
    expect([layout(), settings.fileListCollapsed]).toEqual([{ list: true, toggle: 'true' }, false])
    await wrapper.get('button.switch-view').trigger('click')
    await wrapper.get('button.switch-view').trigger('click')
    expect(layout()).toEqual({ list: true, toggle: 'true' })
    await wrapper.get('button.hide-file-list').trigger('click')
    expect([layout(), settings.fileListCollapsed]).toEqual([{ list: false, toggle: 'false' }, true])
    await wrapper.get('button.switch-view').trigger('click')
    expect(layout()).toEqual({ list: true, toggle: null })
  })

  it('tells of files that failed to load on the folded list', async () => {
    const { wrapper } = mountHome()
    await wrapper.get('button.switch-view').trigger('click')
    useFilesStore().loadErrors.set('/x/bad.sor', 'open_sorfile: Unable to parse SOR data')
    await wrapper.vm.$nextTick()
    const toggle = wrapper.get('button.show-file-list')
    expect([toggle.get('.failed-count').text(), toggle.attributes('title')]).toEqual([
      '1',
      'Show the file list (1 file failed to load)',
    ])
  })
})
