import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { useExportStatusStore } from '../store/exportStatus'
import ExportNotice from './ExportNotice.vue'

vi.mock('../bridge', () => ({ invoke: vi.fn(), saveDialog: vi.fn() }))

const refused = { path: '/gone/Span7-report.png', error: 'Failed to create file: No such file or directory (os error 2)' }

let status: ReturnType<typeof useExportStatusStore>

beforeEach(() => {
  setActivePinia(createPinia())
  status = useExportStatusStore()
})

describe('ExportNotice', () => {
  it('shows nothing before any export', () => {
    expect(mount(ExportNotice).find('.alert').exists()).toBe(false)
  })

  it('shows the saved path in green with its two buttons', () => {
    status.lastSavedPath = '/out/Span7-report.png'
    const notice = mount(ExportNotice).get('.alert')
    expect(notice.classes()).toContain('alert-success')
    expect(notice.get('.saved-path').text()).toBe('/out/Span7-report.png')
    expect(notice.findAll('button').map((button) => button.text())).toEqual(['Reveal in Finder', 'Dismiss'])
  })

  it('shows a failed write as an error with the writer\'s text, until dismissed', async () => {
    status.failedExport = refused
    const wrapper = mount(ExportNotice)
    const notice = wrapper.get('.alert')
    expect(notice.classes()).toContain('alert-danger')
    expect(notice.attributes('role')).toBe('alert')
    expect(notice.get('.saved-path').text()).toBe('/gone/Span7-report.png')
    expect(notice.get('.export-error').text()).toBe('Failed to create file: No such file or directory (os error 2)')
    expect(notice.findAll('button').map((button) => button.text())).toEqual(['Dismiss'])
    await notice.get('button').trigger('click')
    expect(wrapper.find('.alert').exists()).toBe(false)
    expect(status.failedExport).toBeNull()
  })

  it('lets a long path break after a folder only, never inside a name', () => {
    status.lastSavedPath = '/home/tech/Cable 7 reports/Cable 7-summary.csv'
    const path = mount(ExportNotice).get('.saved-path')
    // Each part keeps to one line; a break may come only where a <wbr> follows a '/'.
    expect(path.findAll('.path-part').map((part) => part.text())).toEqual(['/', 'home/', 'tech/', 'Cable 7 reports/', 'Cable 7-summary.csv'])
    expect(path.findAll('wbr')).toHaveLength(5)
    expect(path.text()).toBe('/home/tech/Cable 7 reports/Cable 7-summary.csv')
  })
})
