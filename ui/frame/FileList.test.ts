import { flushPromises, mount } from '@vue/test-utils'
import { Settings } from 'luxon'
import { createPinia, setActivePinia, type Pinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent } from 'vue'
import { invoke, openDialog } from '../bridge'
import { useFilesStore } from '../store/files'
import { answerDataFetches } from '../store/testDataFetch'
import type { SORFile } from '../rules/types'
import FileList from './FileList.vue'
import { useViewSettingsStore } from '../store/viewSettings'

vi.mock('../bridge', () => ({ invoke: vi.fn(), openDialog: vi.fn(), errorText: String }))

let pinia: Pinia
let files: ReturnType<typeof useFilesStore>

const record = (date_time_stamp: number, actual_wavelength: number) =>
  ({ fixed_parameters: { date_time_stamp, actual_wavelength } }) as SORFile

// The native side as a table: path -> record; a path absent from it fails to open.
function answerFrom(records: Record<string, SORFile>) {
  const answer = (cmd: string, path: string) => {
    const found = records[path]
    if (!found) throw 'Unable to parse OTDR file'
    if (cmd === 'get_sorfile') return found
    if (cmd === 'get_summary') return { graph: [[0, found.fixed_parameters?.actual_wavelength ?? 0]] }
    return null
  }
  vi.mocked(invoke).mockImplementation(async (cmd: string, args: Record<string, unknown>) => answer(cmd, args.path as string))
  answerDataFetches(answer)
}

function mountList(options: { mixins?: ReturnType<typeof defineComponent>[] } = {}) {
  return mount(FileList, { attachTo: document.body, global: { plugins: [pinia], mixins: options.mixins } })
}

const rowNames = (wrapper: ReturnType<typeof mountList>) => wrapper.findAll('.file-name').map((cell) => cell.text())

beforeEach(() => {
  pinia = createPinia()
  setActivePinia(pinia)
  files = useFilesStore()
  Settings.defaultZone = 'UTC'
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

afterEach(() => {
  Settings.defaultZone = 'system'
})

describe('opening files', () => {
  it('opens the chosen files in dialog order and lists them with their descriptions', async () => {
    answerFrom({
      '/d/b.sor': record(1700000000, 13100),
      '/d/a.sor': record(0, 15505),
      '/d/c.sor': record(1700000060, 0),
    })
    vi.mocked(openDialog).mockResolvedValue(['/d/b.sor', '/d/a.sor', '/d/c.sor'])
    const wrapper = mountList()
    await wrapper.get('button.btn-primary').trigger('click')
    await flushPromises()

    expect(openDialog).toHaveBeenCalledWith({
      multiple: true,
      filters: [{ name: 'Bellcore OTDR SOR File', extensions: ['sor'] }],
    })
    expect(rowNames(wrapper)).toEqual(['b.sor', 'a.sor', 'c.sor'])
    // A narrow window shortens each name to one line; its tooltip keeps it whole.
    expect(wrapper.findAll('.file-name').map((name) => name.attributes('title'))).toEqual(['b.sor', 'a.sor', 'c.sor'])
    expect(wrapper.findAll('.file-description').map((line) => line.text())).toEqual([
      '2023-11-14 22:13 · 1310nm',
      '1550.5nm',
      '2023-11-14 22:14',
    ])
    expect(files.currentFile).toBeNull()
  })

  it.each([
    { name: 'cancelled', result: null, opened: [] },
    { name: 'one path', result: '/d/x.sor', opened: ['/d/x.sor'] },
  ])('$name dialog', async ({ result, opened }) => {
    vi.mocked(invoke).mockReturnValue(new Promise(() => {}))
    vi.mocked(openDialog).mockResolvedValue(result)
    await mountList().get('button.btn-primary').trigger('click')
    await flushPromises()
    const openCalls = vi.mocked(invoke).mock.calls.filter(([cmd]) => cmd === 'open_sorfile')
    expect(openCalls.map(([, args]) => args.path)).toEqual(opened)
  })

  it('keeps a re-opened file in its place', async () => {
    answerFrom({ '/a.sor': record(0, 13100), '/b.sor': record(0, 15500) })
    vi.mocked(openDialog).mockResolvedValueOnce(['/a.sor', '/b.sor']).mockResolvedValueOnce('/a.sor')
    const wrapper = mountList()
    await wrapper.get('button.btn-primary').trigger('click')
    await flushPromises()
    await wrapper.get('button.btn-primary').trigger('click')
    await flushPromises()
    expect(rowNames(wrapper)).toEqual(['a.sor', 'b.sor'])
  })
})

describe('rows', () => {
  async function listed(paths: Record<string, SORFile>) {
    answerFrom(paths)
    for (const path of Object.keys(paths)) files.openFile(path)
    await flushPromises()
    const wrapper = mountList()
    return { wrapper, rows: () => wrapper.findAll('tbody tr') }
  }

  it('heads the table with the compare, file and close columns', async () => {
    const { wrapper } = await listed({ '/a.sor': record(0, 1) })
    const heads = wrapper.findAll('thead th')
    expect(heads.map((head) => [head.text(), head.attributes('title')])).toEqual([
      ['Cmp', 'Add to comparison'],
      ['File', undefined],
      ['', undefined],
    ])
  })

  it('selects a file by its name cell and marks its row as the current one', async () => {
    const { wrapper, rows } = await listed({ '/a.sor': record(0, 1), '/b.sor': record(0, 2) })
    await rows()[1].findAll('td')[1].trigger('click')
    expect(files.currentFile).toBe('/b.sor')
    expect(rows().map((row) => [row.classes('current-row'), row.attributes('aria-current')])).toEqual([
      [false, undefined],
      [true, 'true'],
    ])
    expect(wrapper.text()).not.toContain('selected for compare')
  })

  it('ticks files for comparison, offers the hide button only while ticked, and clears', async () => {
    const { wrapper, rows } = await listed({ '/a.sor': record(0, 1), '/b.sor': record(0, 2) })
    expect(wrapper.find('.hide-button').exists()).toBe(false)
    await rows()[0].get('input[type=checkbox]').trigger('click')
    expect(wrapper.get('.compare-summary .badge').text()).toBe('1 selected for compare')
    const hide = rows()[0].get('.hide-button')
    expect([hide.text(), hide.attributes('title')]).toEqual(['👁', 'Hide from chart'])
    await hide.trigger('click')
    expect(files.hiddenTraces.has('/a.sor')).toBe(true)
    expect(files.currentFile).toBeNull()
    expect([rows()[0].get('.hide-button').text(), rows()[0].get('.hide-button').attributes('title')]).toEqual([
      '🚫',
      'Show on chart',
    ])
    await rows()[1].get('input[type=checkbox]').trigger('click')
    expect(wrapper.get('.compare-summary .badge').text()).toBe('2 selected for compare')
    await wrapper.get('.compare-summary button').trigger('click')
    expect(files.compareCount).toBe(0)
    expect(wrapper.find('.hide-button').exists()).toBe(false)
    expect(files.hiddenTraces.has('/a.sor')).toBe(true)
  })

  it('marks a duplicate trace with a badge naming the matched file', async () => {
    const { rows } = await listed({ '/d/a.sor': record(0, 1), '/e/copy.sor': record(0, 1) })
    expect(rows()[0].find('.badge').exists()).toBe(false)
    const badge = rows()[1].get('.badge')
    expect([badge.text(), badge.attributes('title')]).toEqual(['dup', 'Trace data matches a.sor'])
  })

  it('shows a launch input per row while dBm is on, storing 0 for an empty field', async () => {
    const { wrapper, rows } = await listed({ '/a.sor': record(0, 1), '/b.sor': record(0, 2) })
    expect(wrapper.find('.launch-line').exists()).toBe(false)
    useViewSettingsStore().setUnitDbm(true)
    await flushPromises()
    const inputs = wrapper.findAll<HTMLInputElement>('.launch-line input')
    expect(inputs.map((input) => input.element.value)).toEqual(['0', '0'])
    await inputs[1].setValue('4.5')
    expect(useViewSettingsStore().launchPowers.get('/b.sor')).toBe(4.5)
    await inputs[1].setValue('')
    expect(useViewSettingsStore().launchPowers.get('/b.sor')).toBe(0)
    await rows()[1].get('.launch-line').trigger('click')
    expect(files.currentFile).toBeNull()
  })

  it('closes a file with its × button', async () => {
    const { rows } = await listed({ '/a.sor': record(0, 1), '/b.sor': record(0, 2) })
    files.setCurrentFile('/a.sor')
    const close = rows()[0].get('.close-button')
    expect([close.text(), close.attributes('title')]).toEqual(['×', 'Close file'])
    await close.trigger('click')
    expect([...files.files.keys()]).toEqual(['/b.sor'])
    expect(files.currentFile).toBeNull()
  })
})

describe('load errors', () => {
  it('shows one alert per failed file, including never-listed ones, until dismissed', async () => {
    answerFrom({ '/ok.sor': record(0, 1) })
    files.openFile('/d/bad.sor')
    files.openFile('/ok.sor')
    await flushPromises()
    const wrapper = mountList()
    const alerts = wrapper.findAll('.load-error')
    expect(alerts).toHaveLength(1)
    expect(alerts[0].get('.fw-bold').text()).toBe('Failed to load bad.sor')
    expect(alerts[0].get('.text-muted').text()).toBe('open_sorfile: Unable to parse OTDR file')
    expect(alerts[0].get('button').attributes('aria-label')).toBe('Dismiss')
    expect(rowNames(wrapper)).toEqual(['ok.sor'])
    await alerts[0].get('button').trigger('click')
    expect(wrapper.findAll('.load-error')).toHaveLength(0)
  })
})

describe('a long list', () => {
  // happy-dom lays nothing out: every row is as tall as the list guesses (50 px) and the list's
  // place in the window is whatever its rows' top edge reports.
  const rowHeight = 50
  const viewHeight = window.innerHeight
  const paths = Array.from({ length: 300 }, (_, i) => `/d/f${String(i).padStart(3, '0')}.sor`)

  function openAll(count = paths.length) {
    answerFrom(Object.fromEntries(paths.slice(0, count).map((path) => [path, record(0, 13100)])))
    for (const path of paths.slice(0, count)) files.openFile(path)
  }

  // Scrolls the window so that the list's top lies `scrolled` px above the window's top.
  async function scrollListBy(wrapper: ReturnType<typeof mountList>, scrolled: number) {
    const body = wrapper.get('tbody').element
    body.getBoundingClientRect = () => ({ top: -scrolled, bottom: 0, left: 0, right: 0, width: 0, height: 0, x: 0, y: -scrolled, toJSON: () => '' })
    window.dispatchEvent(new Event('scroll'))
    await flushPromises()
  }

  const gapHeights = (wrapper: ReturnType<typeof mountList>) =>
    wrapper.findAll('tr.rows-out-of-view td').map((cell) => parseFloat((cell.element as HTMLElement).style.height))

  it('draws a screenful of 300 rows and stands in for the rest with a gap of their height', async () => {
    openAll()
    await flushPromises()
    const wrapper = mountList()
    await flushPromises()
    const drawn = Math.ceil(viewHeight / rowHeight) + 4
    expect(rowNames(wrapper)).toEqual(paths.slice(0, drawn).map((path) => path.slice(3)))
    expect(gapHeights(wrapper)).toEqual([(300 - drawn) * rowHeight])
    // The whole count stays known although most rows are not drawn: the header and 300 files.
    expect(wrapper.get('table.file-table').attributes('aria-rowcount')).toBe('301')
    wrapper.unmount()
  })

  it.each([
    { name: 'to the middle', scrolled: 100 * rowHeight, first: 96 },
    { name: 'half a row past a row', scrolled: 100 * rowHeight + rowHeight / 2, first: 96 },
    { name: 'to the end', scrolled: 300 * rowHeight - viewHeight, first: 300 - Math.ceil(viewHeight / rowHeight) - 4 },
  ])('scrolled $name, shows the rows in view and keeps the full height', async ({ scrolled, first }) => {
    openAll()
    await flushPromises()
    const wrapper = mountList()
    await scrollListBy(wrapper, scrolled)
    const names = rowNames(wrapper)
    expect(names[0]).toBe(paths[first].slice(3))
    const last = Math.min(299, Math.ceil((scrolled + viewHeight) / rowHeight) - 1 + 4)
    expect(names.at(-1)).toBe(paths[last].slice(3))
    expect(names).toHaveLength(last - first + 1)
    expect(gapHeights(wrapper).reduce((sum, height) => sum + height, 0) + names.length * rowHeight).toBe(300 * rowHeight)
    wrapper.unmount()
  })

  it('keeps the focused row drawn when it scrolls out of view, and lets it go with the focus', async () => {
    openAll()
    await flushPromises()
    const wrapper = mountList()
    await flushPromises()
    const tick = wrapper.findAll<HTMLInputElement>('tr.file-row input[type=checkbox]')[2]
    tick.element.focus()
    await scrollListBy(wrapper, 150 * rowHeight)
    expect(rowNames(wrapper)[0]).toBe('f002.sor')
    expect(document.activeElement).toBe(tick.element)
    expect(rowNames(wrapper)[1]).toBe(paths[146].slice(3))
    tick.element.blur()
    await flushPromises()
    expect(rowNames(wrapper)[0]).toBe(paths[146].slice(3))
    wrapper.unmount()
  })

  it('draws no other row again when a file arrives, and none at all for a file out of view', async () => {
    openAll(20)
    await flushPromises()
    const renders = new Map<string, number>()
    const countRenders = {
      beforeUpdate(this: { $options: { __name?: string }; $props: { path?: string } }) {
        if (this.$options.__name === 'FileRow') renders.set(this.$props.path!, (renders.get(this.$props.path!) ?? 0) + 1)
      },
    }
    const wrapper = mountList({ mixins: [countRenders as never] })
    await flushPromises()
    const drawnBefore = rowNames(wrapper)

    answerFrom({ [paths[20]]: record(0, 15500) })
    files.openFile(paths[20])
    await flushPromises()
    expect(rowNames(wrapper)).toEqual(drawnBefore)
    expect(gapHeights(wrapper)).toEqual([(21 - drawnBefore.length) * rowHeight])

    await scrollListBy(wrapper, 21 * rowHeight - viewHeight)
    files.setCurrentFile(paths[19])
    await flushPromises()
    expect(renders).toEqual(new Map([[paths[19], 1]]))
    wrapper.unmount()
  })
})
