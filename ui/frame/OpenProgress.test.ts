import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { useFilesStore, type OpenProgress as Progress } from '../store/files'
import OpenProgress from './OpenProgress.vue'

vi.mock('../bridge', () => ({ invoke: vi.fn() }))

beforeEach(() => {
  setActivePinia(createPinia())
})

describe('OpenProgress', () => {
  it.each([
    { progress: null, text: null },
    { progress: { done: 0, total: 1 }, text: null },
    { progress: { done: 0, total: 100 }, text: 'Opening 1 of 100…' },
    { progress: { done: 36, total: 100 }, text: 'Opening 37 of 100…' },
    { progress: { done: 1, total: 2 }, text: 'Opening 2 of 2…' },
  ])('shows $text for $progress', async ({ progress, text }) => {
    const files = useFilesStore()
    files.openProgress = progress as Progress | null
    const wrapper = mount(OpenProgress)
    const status = wrapper.find('[role="status"]')
    expect(status.exists() ? status.text() : null).toBe(text)
  })
})
