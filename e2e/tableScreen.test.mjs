// The traces table and the file list as a technician reads them all day, in the real window: the
// cable sample's traces under names that begin with a job's hash, as archives name them. The
// table takes the width it needs (the file list folded away, Result in view at 1280 × 1000, the
// file column in place while the rest scroll), ↑/↓ step through its lines, and the file list
// shortens names in the middle and marks the current file beyond doubt.
import assert from 'node:assert/strict'
import { copyFileSync, readdirSync } from 'node:fs'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { By, Key } from 'selenium-webdriver'
import { copyCorpusFile, repoRoot, screenshot, startApp, tempDir } from './harness.mjs'
import { decodableCorpusNames, openThroughDialog, press, showTable } from './tableSteps.mjs'

const waitMs = 30_000
const cable = join(repoRoot, 'tests', 'corpus', 'cable')
const hash = 'a5ab43b8'

async function resizeWindow(driver, width, height) {
  await driver.manage().window().setRect({ width, height })
  await driver.wait(() => driver.executeScript('return innerWidth === arguments[0] && innerHeight === arguments[1]', width, height), waitMs)
  await driver.sleep(300)
}

// The relative luminance of a CSS rgb() colour, and the contrast of two.
function luminance(colour) {
  const [r, g, b] = /rgba?\((\d+), (\d+), (\d+)/.exec(colour).slice(1).map((part) => {
    const c = Number(part) / 255
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4
  })
  return 0.2126 * r + 0.7152 * g + 0.0722 * b
}

function contrast(a, b) {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x)
  return (light + 0.05) / (dark + 0.05)
}

// The lines drawn, top to bottom: each one's whole file text and whether it is current.
async function lines(driver) {
  return driver.executeScript(`return [...document.querySelectorAll('tr.table-entry')].map((line) => ({
    name: line.querySelector('.entry-name').title, current: line.getAttribute('aria-current') === 'true' }))`)
}

// Where the current line lies against the part of the table's box in sight (below its header).
async function currentLineInSight(driver) {
  return driver.executeScript(`
    const box = document.querySelector('.table-scroll')
    const line = document.querySelector('tr.table-entry[aria-current="true"]')
    if (line === null) return null
    const sight = { top: box.querySelector('thead').getBoundingClientRect().bottom, bottom: box.getBoundingClientRect().top + box.clientTop + box.clientHeight }
    const at = line.getBoundingClientRect()
    return at.top >= sight.top - 0.5 && at.bottom <= sight.bottom + 0.5 && at.bottom <= innerHeight`)
}

async function pressKey(driver, key) {
  await driver.actions().sendKeys(key).perform()
}

describe('the traces table and the file list of a cable job', () => {
  const dir = tempDir('traceloom-table-screen-')
  // The cable job's eight traces, which pair themselves into four lines, and the corpus's others
  // beside them: more lines than the table's box shows at 800 × 600, and no two the same trace.
  const cableNames = readdirSync(cable).filter((name) => name.endsWith('.sor')).sort()
  const paths = [
    ...cableNames.map((name) => {
      const path = join(dir, `${hash}_${name}`)
      copyFileSync(join(cable, name), path)
      return path
    }),
    ...decodableCorpusNames.map((name) => copyCorpusFile(name, dir)),
  ]
  const lineCount = paths.length - cableNames.length / 2
  let app
  let driver

  before(async () => {
    app = await startApp()
    driver = app.driver
    await resizeWindow(driver, 1280, 1000)
    await openThroughDialog(driver, paths, waitMs)
    await showTable(driver)
    await driver.wait(
      () => driver.executeScript('return window.__traceloom.store.openFiles.size === arguments[0] && document.querySelector(".table-count")?.textContent.includes("loading") === false && document.querySelectorAll("tr.table-entry").length === arguments[1]', paths.length, lineCount),
      waitMs,
      'every line',
    )
  })
  after(() => app?.quit())

  test('at 1280 × 1000 folds the file list away and shows Result without scrolling', async () => {
    await screenshot(driver, 'table-screen-1280x1000')
    const layout = await driver.executeScript(`
      const box = document.querySelector('.table-scroll')
      const result = document.querySelector('th.head-result').getBoundingClientRect()
      // The columns in which every line drawn (here every line) shows no figure.
      const lines = [...document.querySelectorAll('tr.table-entry')]
      const blank = [...document.querySelectorAll('thead th[class*="head-"]')].map((head) => head.className.match(/head-(\\w+)/)[1])
        .filter((column) => lines.every((line) => line.querySelector('td.cell-' + column).textContent.trim() === '—'))
      return { list: !!document.querySelector('.file-list'), toggle: !!document.querySelector('button.show-file-list'),
               scrolled: box.scrollLeft, resultRight: result.right, boxRight: box.getBoundingClientRect().left + box.clientWidth,
               windowRight: innerWidth, blank, lines: lines.length }`)
    assert.deepEqual([layout.list, layout.toggle, layout.scrolled, layout.blank, layout.lines], [false, true, 0, [], lineCount])
    // Within half a pixel: the table fills its box to the fraction.
    assert.ok(layout.resultRight <= layout.boxRight + 0.5 && layout.resultRight <= layout.windowRight, `Result ends at ${layout.resultRight} in a box ending at ${layout.boxRight}`)
  })

  test('keeps the file column in place while the others scroll, and a pair’s Unpair whole', async () => {
    if (!(await driver.executeScript('return !!document.querySelector("button.unpair-button")'))) {
      // No pair made on its own: two traces of one fibre, one from each end, paired by hand.
      const ticks = await driver.findElements(By.css('input.entry-tick'))
      const names = (await lines(driver)).map((line) => line.name)
      await press(driver, ticks[names.indexOf(`${hash}_ELMMIL0001_1550.sor`)])
      await press(driver, ticks[names.indexOf(`${hash}_MILELM0001_1550.sor`)])
      await press(driver, await driver.findElement(By.css('button.pair-button')))
      await driver.wait(() => driver.executeScript('return !!document.querySelector("button.unpair-button")'), waitMs, 'a pair')
    }
    await resizeWindow(driver, 800, 600)
    const fileLeft = () => driver.executeScript('return document.querySelector("tr.table-entry td.cell-file").getBoundingClientRect().left')
    const before = await fileLeft()
    await driver.executeScript('const box = document.querySelector(".table-scroll"); box.scrollLeft = box.scrollWidth')
    await driver.sleep(300)
    await screenshot(driver, 'table-screen-800x600-scrolled')
    assert.equal(await fileLeft(), before)
    const unpair = await driver.executeScript(`
      const box = document.querySelector('.table-scroll')
      const button = document.querySelector('button.unpair-button').getBoundingClientRect()
      return { right: button.right, boxRight: box.getBoundingClientRect().left + box.clientWidth, windowRight: innerWidth }`)
    assert.ok(unpair.right <= unpair.boxRight && unpair.right <= unpair.windowRight, `Unpair ends at ${unpair.right} in a box ending at ${unpair.boxRight}`)
    await driver.executeScript('document.querySelector(".table-scroll").scrollLeft = 0')
  })

  test('steps through the lines with ↑ and ↓, keeps the current one in sight, and shows it on Enter', async () => {
    await driver.executeScript('document.activeElement?.blur()')
    const count = Number(await driver.executeScript('return document.querySelector("table.entries-table").getAttribute("aria-rowcount")')) - 1
    const overflows = await driver.executeScript('const box = document.querySelector(".table-scroll"); return box.scrollHeight > box.clientHeight || box.getBoundingClientRect().bottom > innerHeight')
    assert.ok(overflows, `${count} lines, more than the box shows at 800 × 600`)
    // The current line's number, counted from 1 (0: none drawn), and whether it is in sight.
    const currentLine = async (number) => {
      const index = await driver.executeScript('return document.querySelector("tr.table-entry[aria-current=true]")?.getAttribute("aria-rowindex") ?? null')
      return Number(index ?? 1) - 1 === number
    }
    await pressKey(driver, Key.ARROW_DOWN)
    await driver.wait(() => currentLine(1), waitMs, 'the first line current')
    for (let step = 1; step < count; step++) await pressKey(driver, Key.ARROW_DOWN)
    await driver.wait(() => currentLine(count), waitMs, 'the last line current')
    assert.equal(await currentLineInSight(driver), true)
    await pressKey(driver, Key.ARROW_DOWN)
    await pressKey(driver, Key.ARROW_UP)
    await pressKey(driver, Key.ARROW_UP)
    await driver.wait(() => currentLine(count - 2), waitMs, 'two lines up')
    assert.equal(await currentLineInSight(driver), true)
    const name = (await lines(driver)).find((line) => line.current).name
    await pressKey(driver, Key.ENTER)
    const heading = await driver.wait(async () => {
      const found = await driver.findElements(By.css('.analysis-heading'))
      return found.length > 0 ? found[0].getText() : false
    }, waitMs)
    assert.ok(name.includes(heading), `${heading} shown for the line ${name}`)
  })

  test('at 800 × 600 shortens file names in the middle, keeping the fibre and wavelength', async () => {
    await driver.wait(() => driver.executeScript('return !!document.querySelector(".chart-wrap canvas")'), waitMs, 'the chart')
    await driver.executeScript('window.scrollTo(0, 0)')
    await screenshot(driver, 'table-screen-file-list-800x600')
    const names = await driver.executeScript(`
      return [...document.querySelectorAll('tr.file-row .file-name')].map((name) => ({
        text: name.textContent, title: name.title, fits: name.scrollWidth <= name.clientWidth,
        height: name.getBoundingClientRect().height, lineHeight: parseFloat(getComputedStyle(name).lineHeight) }))`)
    const cableRows = names.filter((name) => name.title.startsWith(hash))
    assert.ok(cableRows.length > 0)
    for (const name of names) {
      assert.ok(name.fits && Math.round(name.height / name.lineHeight) === 1, `${name.text} fits one line`)
      // Shortened, a name spares its extension, which every trace shares, for its stem's end.
      const [start, end] = name.text.split('…')
      if (end === undefined) {
        assert.equal(name.text, name.title)
        continue
      }
      const stem = name.title.replace(/\.\w{1,4}$/, '')
      assert.ok(stem.startsWith(start) && stem.endsWith(end), `${name.text} is the start and end of ${name.title}`)
    }
    for (const name of cableRows) {
      assert.ok(name.text.includes('…'), `${name.text} shortened`)
      assert.match(name.text, /\d{4}_1550$/, `${name.text} keeps the fibre number and wavelength`)
    }
  })

  test('marks the current file by more than a tint, and keeps the compare summary in its column', async () => {
    await press(driver, (await driver.findElements(By.css('td.file-cell')))[1])
    const marks = await driver.executeScript(`
      const rows = [...document.querySelectorAll('tr.file-row')]
      const current = rows.filter((row) => row.getAttribute('aria-current') === 'true')
      const other = rows.find((row) => !current.includes(row))
      return { current: current.length, bar: getComputedStyle(current[0].cells[0]).boxShadow,
               other: getComputedStyle(other.cells[0]).backgroundColor }`)
    assert.equal(marks.current, 1)
    assert.ok(contrast(marks.bar, marks.other) >= 3, `the bar ${marks.bar} against ${marks.other}`)
    const ticks = await driver.findElements(By.css('tr.file-row input[type=checkbox]'))
    await press(driver, ticks[0])
    await press(driver, ticks[1])
    await screenshot(driver, 'table-screen-compare-800x600')
    const summary = await driver.executeScript(`
      const clear = [...document.querySelectorAll('.compare-summary button')].find((button) => button.textContent.trim() === 'Clear').getBoundingClientRect()
      return { clearRight: clear.right, listRight: document.querySelector('.file-list').getBoundingClientRect().right }`)
    assert.ok(summary.clearRight <= summary.listRight, `Clear ends at ${summary.clearRight}, the list at ${summary.listRight}`)
  })
})
