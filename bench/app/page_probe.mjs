// What the benchmark observes inside the page, through the DOM alone (no store, no framework):
// - clicks: the page's time of the latest click, taken as it is dispatched; keys and the wheel:
//   the time of the first key press or wheel turn since asked;
// - frames: a requestAnimationFrame logger, started before a click, that also notes the first
//   frame in which a condition holds: the file list showing a given number of files, an element
//   shown or gone, or a condition another probe adds to `window.__bench.conditions`;
// - chart paints: the time of the latest drawing call on a canvas inside the chart
//   (`.chart-wrap`), and of the latest change to the chart's DOM, whatever draws the chart.
//
// Files listed: the count the list itself reports in `aria-rowcount` on an element inside
// `.file-list` (less its header rows: rows in a `thead`, or rows holding a `columnheader`), which
// a virtualized list keeps while it renders only the rows in view; a list without it is counted
// by its rows in the DOM (`td.file-cell`, one per file, as the end-to-end tests find them). A
// list that draws only the rows in view without reporting its count is counted, as a user would,
// by scrolling the page through it once it has stopped changing (see countByScrolling).

const installScript = `
if (window.__bench) return
const chartSelector = '.chart-wrap'
const bench = {
  click: null,
  firstInput: null,
  chartPaint: null,
  frames: null,
  condition: null,
  conditionAt: null,
  listChanged: null,
}
window.__bench = bench

bench.listedCount = () => {
  const counted = document.querySelector('.file-list [aria-rowcount]')
  if (!counted) return document.querySelectorAll('td.file-cell').length
  const headerRows = counted.querySelectorAll('thead tr, [role=row]:not(tr)')
  const headers = [...headerRows].filter((row) => row.closest('thead') || row.querySelector('[role=columnheader]')).length
  return Number(counted.getAttribute('aria-rowcount')) - headers
}

// A list that may draw only the rows in view: it reports no count, and its last drawn row lies
// below the view but less than a screen below it (a list that draws every row ends within the
// view while it is short and runs far below it once it is long).
bench.mayDrawOnlyRowsInView = () => {
  if (document.querySelector('.file-list [aria-rowcount]')) return false
  const cells = document.querySelectorAll('td.file-cell')
  if (cells.length === 0) return false
  const lastTop = cells[cells.length - 1].getBoundingClientRect().top
  return lastTop > window.innerHeight && lastTop < 2 * window.innerHeight
}

// The files a user finds by scrolling the page through the whole list, for a list that draws
// only the rows in view and does not report its count; the page's scroll position is restored.
bench.countByScrolling = async () => {
  const start = window.scrollY
  const seen = new Set()
  const nextFrames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))
  // Instant: the page's style may ask for smooth scrolling, which moves only over later frames.
  const scrollTo = (top) => window.scrollTo({ top, behavior: 'instant' })
  scrollTo(0)
  for (;;) {
    await nextFrames()
    for (const cell of document.querySelectorAll('td.file-cell')) seen.add(cell.textContent)
    const before = window.scrollY
    scrollTo(before + window.innerHeight / 2)
    if (window.scrollY === before) break
  }
  scrollTo(start)
  return seen.size
}

window.addEventListener('click', () => {
  bench.click = { at: performance.now(), epoch: Date.now() }
}, true)
for (const input of ['keydown', 'wheel']) {
  window.addEventListener(input, () => {
    bench.firstInput ??= performance.now()
  }, { capture: true, passive: true })
}
bench.forgetInput = () => {
  bench.firstInput = null
}

function noteChartPaint(canvas) {
  if (canvas && canvas.closest && canvas.closest(chartSelector)) bench.chartPaint = performance.now()
}
const drawing = ['clearRect', 'fillRect', 'strokeRect', 'fill', 'stroke', 'drawImage', 'fillText', 'strokeText', 'putImageData']
for (const name of drawing) {
  const original = CanvasRenderingContext2D.prototype[name]
  CanvasRenderingContext2D.prototype[name] = function (...args) {
    noteChartPaint(this.canvas)
    return original.apply(this, args)
  }
}
// Notes the time of any change to the DOM inside the selector, while it observes.
function changeWatcher(selector, noteChange) {
  return new MutationObserver((records) => {
    for (const record of records) {
      const target = record.target.nodeType === Node.ELEMENT_NODE ? record.target : record.target.parentElement
      if (target && target.closest(selector)) {
        noteChange(performance.now())
        return
      }
    }
  })
}
const everyChange = { subtree: true, childList: true, attributes: true, characterData: true }

// Watched only around a chart click, so that it costs nothing while files open.
const chartChanges = changeWatcher(chartSelector, (time) => {
  bench.chartPaint = time
})
bench.watchChart = () => {
  bench.chartPaint = null
  chartChanges.observe(document.documentElement, everyChange)
}
bench.stopWatchingChart = () => chartChanges.disconnect()

// Watched while frames are logged for a listing: a list that draws only the rows in view still
// changes (a spacer's height, a progress text) as files arrive out of view.
const listChanges = changeWatcher('.file-list', (time) => {
  bench.listChanged = time
})

// What the frame logger can wait for, by name; each is asked once a frame until it holds.
bench.conditions = {
  listed: (target) => bench.listedCount() >= target,
  shown: (selector) => document.querySelector(selector) !== null,
  gone: (selector) => document.querySelector(selector) === null,
}

// Logs frames until stopped, and notes the first frame in which the condition named holds
// (none when null).
bench.startFrames = (condition, args) => {
  const frames = []
  bench.frames = frames
  bench.condition = condition === null ? null : () => bench.conditions[condition](...args)
  bench.conditionAt = null
  bench.listChanged = null
  if (condition === 'listed') {
    listChanges.observe(document.documentElement, everyChange)
  }
  const step = (time) => {
    if (bench.frames !== frames) return
    frames.push(time)
    if (bench.condition !== null && bench.conditionAt === null && bench.condition()) bench.conditionAt = time
    requestAnimationFrame(step)
  }
  requestAnimationFrame(step)
}

// The longest stretch without a frame between from and to (page times), and the frames drawn
// from "from" up to "countUntil".
bench.stopFrames = (from, to, countUntil) => {
  const frames = bench.frames ?? []
  bench.frames = null
  listChanges.disconnect()
  const inside = frames.filter((time) => time > from && time < to)
  const marks = [from, ...inside, to]
  let longestGap = 0
  for (let i = 1; i < marks.length; i++) longestGap = Math.max(longestGap, marks[i] - marks[i - 1])
  return { longestGapMs: longestGap, frames: inside.filter((time) => time <= countUntil).length }
}
`

export async function installPageProbe(driver) {
  await driver.executeScript(installScript)
}

export async function startFrames(driver, listedTarget = null) {
  await (listedTarget === null ? startFramesUntil(driver, null) : startFramesUntil(driver, 'listed', listedTarget))
}

// Starts the frame logger, noting the first frame in which `condition` (a name in the page's
// `__bench.conditions`, given `args`) holds; see conditionMetAt.
export async function startFramesUntil(driver, condition, ...args) {
  await driver.executeScript('window.__bench.startFrames(arguments[0], arguments[1])', condition, args)
}

// The page time of the first frame in which the logger's condition held, or null while not yet.
export async function conditionMetAt(driver) {
  return driver.executeScript('return window.__bench.conditionAt')
}

// Stops the frame logger; `to` defaults to now. Page times in ms.
export async function stopFrames(driver, from, to = null, countUntil = null) {
  return driver.executeScript(
    `const [from, to, countUntil] = arguments
     const end = to ?? performance.now()
     return window.__bench.stopFrames(from, end, countUntil ?? end)`,
    from,
    to,
    countUntil,
  )
}

export async function lastClick(driver) {
  return driver.executeScript('return window.__bench.click')
}

// Forgets the last key press or wheel turn, so that firstInput reports the next.
export async function forgetInput(driver) {
  await driver.executeScript('window.__bench.forgetInput()')
}

// The page time of the first key press or wheel turn since forgetInput; null while none.
export async function firstInput(driver) {
  return driver.executeScript('return window.__bench.firstInput')
}

export async function listedCount(driver) {
  return driver.executeScript('return window.__bench.listedCount()')
}

// For a list that may draw only the rows in view, once it has not changed for `quietMs`: counts
// its files by scrolling through it; { count, listChanged } with the page time of the list's last
// change before the scrolling. null for other lists, or while the list still changes.
export async function countByScrolling(driver, quietMs) {
  return driver.executeAsyncScript(
    `const [quietMs, done] = arguments
     const bench = window.__bench
     const listChanged = bench.listChanged
     if (!bench.mayDrawOnlyRowsInView() || listChanged === null || performance.now() - listChanged < quietMs) return done(null)
     bench.countByScrolling().then((count) => done({ count, listChanged }))`,
    quietMs,
  )
}

// The page time of the first frame showing every file, or null while not yet.
export const listedAt = conditionMetAt

// Forgets earlier paints and starts watching the chart's DOM as well as its canvas.
export async function watchChart(driver) {
  await driver.executeScript('window.__bench.watchChart()')
}

export async function stopWatchingChart(driver) {
  await driver.executeScript('window.__bench.stopWatchingChart()')
}

// Once the chart has painted after the latest click and then stayed still for `quietMs`:
// { drawnMs } from the click to its last paint. { drawnMs: null } when it has not painted at all
// for `idleMs` after the click (it already showed that file). null while neither.
export async function settledChartPaint(driver, quietMs, idleMs) {
  return driver.executeScript(
    `const [quietMs, idleMs] = arguments
     const { click, chartPaint } = window.__bench
     if (!click) return null
     const now = performance.now()
     if (chartPaint === null || chartPaint < click.at) return now - click.at > idleMs ? { drawnMs: null } : null
     return now - chartPaint < quietMs ? null : { drawnMs: chartPaint - click.at }`,
    quietMs,
    idleMs,
  )
}

export async function pageNow(driver) {
  return driver.executeScript('return performance.now()')
}
