import { flushPromises, mount } from '@vue/test-utils'
import { createPinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import App from './App.vue'
import { contactAddress } from '../buildInfo'

const writeText = vi.fn<(text: string) => Promise<void>>()

function mountApp() {
  return mount(App, { global: { plugins: [createPinia()], stubs: { RouterView: true } } })
}

beforeEach(() => {
  vi.useFakeTimers()
  Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true })
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

afterEach(() => {
  vi.useRealTimers()
})

describe('header', () => {
  it('shows the title, version, build date and maker credit', () => {
    const wrapper = mountApp()
    expect(wrapper.get('h1').text()).toBe('Traceloom')
    expect(wrapper.get('header small').text()).toMatch(/^v\d+\.\d+\.\d+ · built \d{4}-\d{2}-\d{2} · by Quillon$/)
    expect(wrapper.get('.maker-credit').attributes('title')).toBe(`Click to copy ${contactAddress}`)
  })

  it('copies the contact address and confirms for 1800 ms from the first of several clicks', async () => {
    writeText.mockResolvedValue(undefined)
    const wrapper = mountApp()
    await wrapper.get('.maker-credit').trigger('click')
    await flushPromises()
    expect(writeText).toHaveBeenCalledWith(contactAddress)
    expect(wrapper.get('.copied-note').text()).toBe(`✓ copied ${contactAddress}`)
    expect(wrapper.get('.maker-credit').attributes('title')).toBe('Copied!')

    vi.advanceTimersByTime(1000)
    await wrapper.get('.maker-credit').trigger('click')
    await flushPromises()
    vi.advanceTimersByTime(799)
    await flushPromises()
    expect(wrapper.find('.copied-note').exists()).toBe(true)
    vi.advanceTimersByTime(1)
    await flushPromises()
    expect(wrapper.find('.copied-note').exists()).toBe(false)
  })

  it('logs a failed clipboard write and shows nothing', async () => {
    writeText.mockRejectedValue(new Error('denied'))
    const wrapper = mountApp()
    await wrapper.get('.maker-credit').trigger('click')
    await flushPromises()
    expect(console.error).toHaveBeenCalledWith('clipboard write failed', expect.any(Error))
    expect(wrapper.find('.copied-note').exists()).toBe(false)
  })
})
