import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, nextTick, type ComponentPublicInstance } from 'vue'
import type { VueWrapper } from '@vue/test-utils'
import { bidirectionalReply } from '../rules/bidirectionalFixtures'
import type { TableEntry } from '../rules/traceTable'
import { failedRow, tableRow } from '../rules/traceTableFixtures'
import { openTableWorkspace } from '../store/testTraceTable'
import TracesTable from './TracesTable.vue'

vi.mock('../bridge', () => ({ invoke: vi.fn(), errorText: String }))

// Every table mounted listens to the document's keys until it is unmounted.
const mounted: VueWrapper<ComponentPublicInstance>[] = []

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

afterEach(() => {
  for (const wrapper of mounted.splice(0)) wrapper.unmount()
})

const east = tableRow('/job/east.sor', { fibre_id: 'F01', location_a: 'CO', location_b: 'CAB', fibre_length_m: 3000 })
const west = tableRow('/job/west.sor', { fibre_id: 'F01', location_a: 'CAB', location_b: 'CO', fibre_length_m: 3000 })
const spliceReason = {
  event: 7,
  distance_m: 640.5,
  what: 'splice loss',
  value: 0.222,
  limit: 0.1,
  text: 'Event 7 at 640.50 m: splice loss 0.222 dB > 0.10 dB',
}
const f02 = tableRow('/job/f02.sor', {
  fibre_id: 'F02',
  fibre_length_m: 1000,
  verdict: 'fail',
  pass: false,
  limits_name: 'Contract A',
  reasons: [spliceReason],
  warnings: ['A loss not measured counted as 0'],
})
const broken = failedRow('/job/broken.sor', 'Unable to parse SOR data')

function entryNames(entries: readonly TableEntry[]): string[] {
  return entries.map((entry) => (entry.kind === 'trace' ? entry.row.file_name : `${entry.a.file_name} + ${entry.b.file_name}`))
}

// What the actions slot was last given.
let slotProps: { all: TableEntry[]; selected: TableEntry[] } | undefined
const SlotProbe = defineComponent({
  props: { all: { type: Array, required: true }, selected: { type: Array, required: true } },
  setup(props) {
    return () => {
      slotProps = { all: props.all as TableEntry[], selected: props.selected as TableEntry[] }
      return h('span', { class: 'probe' })
    }
  },
})

// The native side answers east and west as one pair.
async function mountTable(rows = [east, f02, west, broken], nativePairs = [[east, west] as const]) {
  const workspace = await openTableWorkspace(rows, nativePairs)
  const wrapper = mount(TracesTable, {
    attachTo: document.body,
    slots: { actions: (props: { all: TableEntry[]; selected: TableEntry[] }) => h(SlotProbe, props) },
  })
  mounted.push(wrapper)
  await workspace.settle(bidirectionalReply())
  return { ...workspace, wrapper }
}

type Wrapper = Awaited<ReturnType<typeof mountTable>>['wrapper']

function fileCells(wrapper: Wrapper): string[] {
  return wrapper.findAll('tr.table-entry td.cell-file').map((cell) => cell.text())
}

describe('TracesTable', () => {
  it('shows a line per trace and one per pair, with the figures and verdicts', async () => {
    const { wrapper } = await mountTable()
    expect(fileCells(wrapper)).toEqual(['⇄east.sor + west.sor', 'f02.sor', 'broken.sor'])
    const [pair, failing, failed] = wrapper.findAll('tr.table-entry')
    expect([pair.get('.cell-length').text(), pair.get('.cell-result').text()]).toEqual(['12,345.09', 'FAIL'])
    expect(failing.get('.cell-result').classes()).toContain('text-danger')
    // The failing cell is marked by more than its colour, and says why; the line holds every reason.
    const splice = failing.get('.cell-worstNonReflective')
    expect([splice.get('.failing-mark').text(), splice.attributes('title')]).toEqual(['!', spliceReason.text])
    expect(failing.findAll('.failing-mark')).toHaveLength(1)
    expect(failing.attributes('title')).toBe(`FAIL · Contract A\n${spliceReason.text}\nA loss not measured counted as 0`)
    expect(pair.attributes('title')).toBe('FAIL')
    expect(failed.get('.cell-result').attributes('title')).toBe('Unable to parse SOR data')
    expect(wrapper.get('.table-count').text()).toBe('3 lines')
  })

  it('sorts by a title click, both ways, and filters by text', async () => {
    const { wrapper } = await mountTable()
    await wrapper.get('th.head-length button').trigger('click')
    expect(fileCells(wrapper)).toEqual(['f02.sor', '⇄east.sor + west.sor', 'broken.sor'])
    expect(wrapper.get('th.head-length').attributes('aria-sort')).toBe('ascending')
    await wrapper.get('th.head-length button').trigger('click')
    expect(fileCells(wrapper)).toEqual(['⇄east.sor + west.sor', 'f02.sor', 'broken.sor'])
    await wrapper.get('input.table-filter').setValue('WEST')
    expect(fileCells(wrapper)).toEqual(['⇄east.sor + west.sor'])
    expect(wrapper.get('.table-count').text()).toBe('1 of 3 lines')
  })

  it('gives the actions what it shows and what is ticked', async () => {
    const { wrapper } = await mountTable()
    expect(entryNames(slotProps!.all)).toEqual(['east.sor + west.sor', 'f02.sor', 'broken.sor'])
    await wrapper.findAll('input.entry-tick')[1].setValue(true)
    expect(entryNames(slotProps!.selected)).toEqual(['f02.sor'])
    await wrapper.get('input.tick-all').setValue(true)
    expect(slotProps!.selected).toHaveLength(3)
    await wrapper.get('input.tick-all').setValue(false)
    expect(slotProps!.selected).toEqual([])
  })

  it('selects the trace of a clicked line, and shows it on a double click', async () => {
    const { wrapper, files } = await mountTable()
    await wrapper.findAll('tr.table-entry')[1].trigger('click')
    expect(files.currentFile).toBe('/job/f02.sor')
    expect(wrapper.findAll('tr.table-entry').map((line) => line.attributes('aria-current'))).toEqual([undefined, 'true', undefined])
    expect(wrapper.findAll('tr.table-entry')[1].classes()).toContain('current-row')
    await wrapper.findAll('tr.table-entry')[0].trigger('dblclick')
    expect(files.currentFile).toBe('/job/east.sor')
    expect(wrapper.emitted('show')).toEqual([['/job/east.sor']])
  })

  it('leaves out the columns no line has a figure for, and Unpair while no line is a pair', async () => {
    const { wrapper } = await mountTable()
    const heads = () => wrapper.findAll('thead th[class*="head-"]').map((head) => head.classes().find((name) => name.startsWith('head-')))
    expect(heads()).not.toContain('head-cable')
    expect(heads()).toContain('head-fibre')
    expect(wrapper.findAll('tr.table-entry')[0].findAll('td')).toHaveLength(heads().length + 2)
    await wrapper.get('button.unpair-button').trigger('click')
    expect(wrapper.find('button.unpair-button').exists()).toBe(false)
    expect(wrapper.findAll('tr.table-entry')[0].findAll('td')).toHaveLength(heads().length + 1)
  })

  it('folds a title before its unit, keeping the sort mark on its last line', async () => {
    const { wrapper } = await mountTable()
    await wrapper.get('th.head-worstNonReflective button').trigger('click')
    const lines = wrapper.get('th.head-worstNonReflective').findAll('.title-line')
    expect(lines.map((line) => line.text())).toEqual(['Worst splice', '(dB)▲'])
  })

  describe('keys', () => {
    const press = (key: string, target: EventTarget = document.body) =>
      target.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }))

    it('steps through the lines as shown with ↑ and ↓, staying put at either end', async () => {
      const { wrapper, files } = await mountTable()
      press('ArrowDown')
      expect(files.currentFile).toBe('/job/east.sor')
      press('ArrowUp')
      expect(files.currentFile).toBe('/job/east.sor')
      await wrapper.get('th.head-length button').trigger('click')
      // Sorted by length: f02, the pair, then the trace with none.
      press('ArrowUp')
      expect(files.currentFile).toBe('/job/f02.sor')
      press('ArrowDown')
      press('ArrowDown')
      press('ArrowDown')
      expect(files.currentFile).toBe('/job/broken.sor')
    })

    it('leaves the keys to a text field, and to the window with no line shown', async () => {
      const { wrapper, files } = await mountTable()
      const filter = wrapper.get('input.table-filter').element
      expect(press('ArrowDown', filter)).toBe(true)
      expect(files.currentFile).toBeNull()
      await wrapper.get('input.table-filter').setValue('nothing matches')
      expect(press('ArrowDown')).toBe(true)
      expect(files.currentFile).toBeNull()
    })

    it('moves the focus with the current line when it was on a line', async () => {
      const { wrapper, files } = await mountTable()
      const first = wrapper.findAll('tr.table-entry')[0].element as HTMLElement
      first.focus()
      press('ArrowDown', first)
      await nextTick()
      expect(files.currentFile).toBe('/job/east.sor')
      press('ArrowDown', document.activeElement!)
      await nextTick()
      expect(files.currentFile).toBe('/job/f02.sor')
      expect((document.activeElement as HTMLElement).dataset.key).toBe(wrapper.findAll('tr.table-entry')[1].attributes('data-key'))
    })

    it('shows the current line on Enter with the focus on nothing else', async () => {
      const { wrapper } = await mountTable()
      press('Enter')
      expect(wrapper.emitted('show')).toBeUndefined()
      press('ArrowDown')
      press('ArrowDown')
      expect(press('Enter')).toBe(false)
      expect(wrapper.emitted('show')).toEqual([['/job/f02.sor']])
    })
  })

  it('unpairs a pair and pairs two ticked traces by hand', async () => {
    const { wrapper, answerAll } = await mountTable()
    await wrapper.get('button.unpair-button').trigger('click')
    expect(fileCells(wrapper)).toEqual(['east.sor', 'f02.sor', 'west.sor', 'broken.sor'])
    expect(wrapper.get('button.pair-button').attributes('disabled')).toBeDefined()
    const ticks = wrapper.findAll('input.entry-tick')
    await ticks[2].setValue(true)
    await ticks[0].setValue(true)
    await wrapper.get('button.pair-button').trigger('click')
    await answerAll(bidirectionalReply())
    expect(fileCells(wrapper)).toEqual(['⇄east.sor + west.sor', 'f02.sor', 'broken.sor'])
    expect(wrapper.get('tr.pair-entry td.cell-file span').attributes('title')).toBe('Paired by hand')
  })

  it('draws only the lines in view of three hundred, and tells their count', async () => {
    const many = Array.from({ length: 300 }, (_, index) => tableRow(`/job/fibre-${index}.sor`, { fibre_length_m: 1000 + index }))
    const { wrapper } = await mountTable(many)
    const drawn = wrapper.findAll('tr.table-entry').length
    expect(drawn).toBeGreaterThan(0)
    expect(drawn).toBeLessThan(40)
    expect(wrapper.get('table.entries-table').attributes('aria-rowcount')).toBe('301')
    expect(wrapper.findAll('tr.table-entry').slice(0, 2).map((line) => line.attributes('aria-rowindex'))).toEqual(['2', '3'])
  })

  it('draws the lines the box scrolls to, reading nothing of the layout', async () => {
    const many = Array.from({ length: 300 }, (_, index) => tableRow(`/job/fibre-${index}.sor`))
    const { wrapper } = await mountTable(many)
    const layoutReads = [vi.spyOn(Element.prototype, 'getBoundingClientRect'), vi.spyOn(window, 'getComputedStyle')]
    const box = wrapper.get('.table-scroll')
    box.element.scrollTop = 150 * 33
    await box.trigger('scroll')
    expect(fileCells(wrapper)).toContain('fibre-150.sor')
    expect(fileCells(wrapper)).not.toContain('fibre-0.sor')
    for (const read of layoutReads) expect(read).not.toHaveBeenCalled()
  })

  it('keeps the line holding the keyboard focus drawn when it scrolls out of view', async () => {
    const many = Array.from({ length: 300 }, (_, index) => tableRow(`/job/fibre-${index}.sor`))
    const { wrapper } = await mountTable(many)
    await wrapper.findAll('tr.table-entry')[0].trigger('focusin')
    await wrapper.get('th.head-file button').trigger('click')
    await wrapper.get('th.head-file button').trigger('click')
    expect(fileCells(wrapper)).toContain('fibre-0.sor')
    expect(fileCells(wrapper)[0]).toBe('fibre-299.sor')
  })
})
