// What the cable benchmark observes of the traces table, through the DOM alone, added to the
// page probe (page_probe.mjs, installed first):
// - its lines: the count the table reports in `aria-rowcount` (less its header row), which it
//   keeps while it draws only the lines in view, each drawn line carrying its `aria-rowindex`;
// - whether it is complete: not `aria-busy`, which the table states while a line or a pair's
//   analysis is still awaited; a table without the attribute is taken as complete once its count
//   says nothing is loading and no opening is in progress. Either way the benchmark then scrolls
//   through every line, as a user would, to check that each is a pair whose analysis is shown
//   (a verdict or an error in its Result cell, not "—");
// - the keyboard and wheel passes: the last line current, or the table scrolled to its end;
// - a sort: the column's `aria-sort` no longer what it was before the click, which the table
//   changes in the same drawing as the order of its lines.

const installScript = `
const bench = window.__bench
if (bench.table) return
const table = () => document.querySelector('.traces-table table[aria-rowcount]')
const box = () => document.querySelector('.traces-table .table-scroll')
const lineCount = () => {
  const counted = table()
  return counted === null ? 0 : Number(counted.getAttribute('aria-rowcount')) - counted.querySelectorAll('thead tr').length
}
const notWaiting = () => {
  const busy = table()?.getAttribute('aria-busy')
  if (busy !== null && busy !== undefined) return busy === 'false'
  const count = document.querySelector('.traces-table .table-count')?.textContent ?? ''
  return !count.includes('loading') && document.querySelector('.open-progress') === null
}
const lastLine = (lines) => document.querySelector('.traces-table tr.table-entry[aria-rowindex="' + (lines + 1) + '"]')
const atEnd = (scroller) => scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1

bench.table = { lineCount }
Object.assign(bench.conditions, {
  tableComplete: (lines) => lineCount() === lines && notWaiting(),
  lastLineCurrent: (lines) => lastLine(lines)?.getAttribute('aria-current') === 'true',
  scrolledToEnd: (lines) => {
    const scroller = box()
    return scroller !== null && atEnd(scroller) && lastLine(lines) !== null
  },
  sortChanged: (column, before) => (document.querySelector('.traces-table th.head-' + column)?.getAttribute('aria-sort') ?? 'none') !== before,
})

// Scrolls the table's box from top to bottom, half a view at a time, and reads every line drawn:
// { lines, pairs, analysed, pending: the first few lines not analysed }. The box is scrolled back.
bench.table.scan = async () => {
  const scroller = box()
  const start = scroller.scrollTop
  const seen = new Map()
  const nextFrames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))
  scroller.scrollTop = 0
  for (;;) {
    await nextFrames()
    for (const line of scroller.querySelectorAll('tr.table-entry[aria-rowindex]')) {
      const result = line.querySelector('td.cell-result')
      const analysed = line.querySelector('.entry-error') !== null || (result !== null && !['', '—'].includes(result.textContent.trim()))
      seen.set(line.getAttribute('aria-rowindex'), { pair: line.classList.contains('pair-entry'), analysed, name: line.querySelector('.entry-name')?.title ?? '' })
    }
    if (atEnd(scroller)) break
    scroller.scrollTop += scroller.clientHeight / 2
  }
  scroller.scrollTop = start
  const lines = [...seen.values()]
  return {
    lines: lines.length,
    pairs: lines.filter((line) => line.pair).length,
    analysed: lines.filter((line) => line.pair && line.analysed).length,
    pending: lines.filter((line) => !line.pair || !line.analysed).slice(0, 3).map((line) => line.name),
  }
}

// The table's sortable columns, by the name in their title's class (head-<id>), in their order.
bench.table.sortableColumns = () =>
  [...document.querySelectorAll('.traces-table th[aria-sort]')].map((title) => [...title.classList].find((name) => name.startsWith('head-')).slice(5))

bench.table.sortOf = (column) => document.querySelector('.traces-table th.head-' + column).getAttribute('aria-sort')

// The keys of the first lines drawn from the top, to tell a new order from the old.
bench.table.topKeys = () => [...document.querySelectorAll('.traces-table tr.table-entry')].slice(0, 10).map((line) => line.dataset.key)

// Scrolls the table to its top; resolves once the lines there are drawn.
bench.table.scrollToTop = () => {
  box().scrollTop = 0
  return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))
}
`

export async function installTableProbe(driver) {
  await driver.executeScript(installScript)
}

/** Scrolls through the whole table and reads every line: { lines, pairs, analysed, pending }. */
export async function scanTable(driver) {
  return driver.executeAsyncScript('const done = arguments[0]; window.__bench.table.scan().then(done)')
}

export async function sortableColumns(driver) {
  return driver.executeScript('return window.__bench.table.sortableColumns()')
}

/** The column's aria-sort: 'ascending', 'descending' or 'none'. */
export async function sortOf(driver, column) {
  return driver.executeScript('return window.__bench.table.sortOf(arguments[0])', column)
}

export async function topKeys(driver) {
  return driver.executeScript('return window.__bench.table.topKeys()')
}

export async function scrollTableToTop(driver) {
  await driver.executeAsyncScript('window.__bench.table.scrollToTop().then(arguments[0])')
}
