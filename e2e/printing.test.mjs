// Printing and the batch report's first page in the real window: Ctrl+P with nothing to print
// says so; the traces table prints every line, its column titles on every page, without the
// app's header; a comparison prints its chart and its table; the batch's progress bar shows
// its count; the batch cover wraps long file names and states the cords and limits in full;
// and at 800 × 600 the saved notice leaves the table uncovered, its paths broken only at '/'.
import assert from 'node:assert/strict'
import { copyFileSync, mkdirSync } from 'node:fs'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { By, Key } from 'selenium-webdriver'
import { dismissNotice, pdfPages, pdfPageText, runBatch, setFormats } from './batchSteps.mjs'
import { corpusFile, printToPdf, screenshot, startApp, tempDir } from './harness.mjs'
import { openThroughDialog, showTable } from './tableSteps.mjs'

const waitMs = 120_000
const cableNames = ['0001', '0002', '0003', '0004'].flatMap((fibre) => [`ELMMIL${fibre}_1550.sor`, `MILELM${fibre}_1550.sor`])
// Six copies of the cable's eight traces under long names, as a job's files are often named:
// 48 lines, more than the table's box shows at once, and names too long for the cover's column.
// With six traces per fibre none is paired, so each copy is a line of its own.
const copies = 6

function copiedTraces(folder) {
  mkdirSync(folder, { recursive: true })
  return Array.from({ length: copies }, (_, copy) =>
    cableNames.map((name) => {
      const path = join(folder, `${name.replace('.sor', '')}_Rack7_Tray12_after_repair_copy${copy + 1}.sor`)
      copyFileSync(corpusFile(`cable/${name}`), path)
      return path
    }),
  ).flat()
}

function pdfTexts(path) {
  return Array.from({ length: pdfPages(path) }, (_, index) => pdfPageText(path, index + 1))
}

async function pressCtrlP(driver) {
  await driver.actions().keyDown(Key.CONTROL).sendKeys('p').keyUp(Key.CONTROL).perform()
}

describe('printing and the batch cover', () => {
  const out = tempDir('traceloom-printing-out-')
  const traces = copiedTraces(tempDir('traceloom-printing-traces-'))
  const names = traces.map((path) => path.slice(path.lastIndexOf('/') + 1))
  let app
  let driver

  before(async () => {
    app = await startApp()
    driver = app.driver
    await driver.manage().window().setRect({ width: 1280, height: 1000 })
  })
  after(() => app?.quit())

  test('Ctrl+P with nothing shown says there is nothing to print', async () => {
    await pressCtrlP(driver)
    const notice = await driver.wait(async () => {
      const found = await driver.findElements(By.css('.print-notice'))
      return found.length > 0 ? found[0].getText() : null
    }, 10_000, 'the nothing-to-print notice')
    assert.match(notice, /^Nothing to print: open a trace first/)
  })

  test('the traces table prints every line under its column titles on every page, without the app header', async () => {
    await openThroughDialog(driver, traces, waitMs)
    await showTable(driver)
    await driver.wait(
      () => driver.executeScript('return document.querySelectorAll("tr.table-entry").length > 0 && !document.querySelector(".table-count").textContent.includes("loading")'),
      waitMs,
      'the table lines',
    )
    // The notice goes once there is something to print.
    assert.equal((await driver.findElements(By.css('.print-notice'))).length, 0)
    const drawn = await driver.executeScript('return document.querySelectorAll("tr.table-entry").length')
    assert.ok(drawn < names.length, `the screen draws only the lines in view (${drawn})`)

    const destination = join(out, 'table.pdf')
    await printToPdf(driver, destination)
    const pages = pdfTexts(destination)
    assert.ok(pages.length > 1, `the table runs over ${pages.length} pages`)
    const printed = pages.join('\n')
    // Every line once: its result, and its fibre ID (six copies of each of the eight fibres' traces).
    assert.equal(printed.match(/\bpass\b/g)?.length, names.length, 'a result for every line')
    for (const fibre of ['0001', '0002', '0003', '0004'].flatMap((number) => [`ELMMIL${number}`, `MILELM${number}`])) {
      assert.equal(printed.match(new RegExp(`\\b${fibre}\\b`, 'g'))?.length, copies, `${fibre}'s ${copies} lines`)
    }
    pages.forEach((text, index) => assert.match(text, /Events[\s\S]*Result/, `page ${index + 1} starts with the column titles`))
    assert.ok(!printed.includes('Traceloom'), "the app's header is not printed")
    // On screen the table is back to the lines in view.
    assert.equal(await driver.executeScript('return document.querySelectorAll("tr.table-entry").length'), drawn)
  })

  test('a comparison prints its chart and its table, not a single trace report', async () => {
    await driver.executeScript(
      `const store = window.__traceloom.store
       store.setCurrentFile(arguments[0]); store.toggleCompare(arguments[0]); store.toggleCompare(arguments[1])`,
      traces[0],
      traces[2],
    )
    await driver.findElement(By.css('button.show-trace')).click()
    await driver.wait(async () => (await driver.findElements(By.css('.event-comparison'))).length > 0, waitMs, 'the comparison')
    const destination = join(out, 'comparison.pdf')
    await printToPdf(driver, destination)
    const printed = pdfTexts(destination).join('\n')
    for (const shown of ['Trace Comparison', names[0], names[2], 'Event comparison', 'loss / refl (dB)']) {
      assert.ok(printed.includes(shown), `printed: ${shown}`)
    }
    for (const hidden of ['OTDR Trace Report', 'Both directions', 'Traceloom']) assert.ok(!printed.includes(hidden), `not printed: ${hidden}`)
    await driver.executeScript('const store = window.__traceloom.store; store.toggleCompare(arguments[0]); store.toggleCompare(arguments[1])', traces[0], traces[2])
  })

  test('the batch shows its count on the bar, and its cover wraps the file names and states the cords and limits', async () => {
    await driver.executeScript('const settings = window.__traceloom.viewSettings; settings.setLaunchCord(1000); settings.setReceiveCord(1000)')
    await showTable(driver)
    await setFormats(driver, ['pdf', 'csv'])
    // Sample the bar while the pages are drawn: its filled width against its track, beside the count.
    await driver.executeScript(
      `window.__bar = []
       const sample = () => {
         const bar = document.querySelector('.batch-progress .progress-bar')
         const text = document.querySelector('.batch-progress-text')?.textContent ?? ''
         const count = /^Drawing pages: (\\d+) of (\\d+)$/.exec(text)
         if (bar && count && Number(count[1]) > 0) {
           window.__bar.push({ filled: bar.getBoundingClientRect().width / bar.parentElement.getBoundingClientRect().width, done: Number(count[1]) / Number(count[2]) })
         }
         if (!document.querySelector('.batch-notice')) requestAnimationFrame(sample)
       }
       requestAnimationFrame(sample)`,
    )
    const notice = await runBatch(driver, '.batch-export-all', join(out, 'Cable 7.pdf'), waitMs)
    assert.equal(notice.kind, 'saved', notice.text)
    const samples = await driver.executeScript('return window.__bar')
    assert.ok(samples.length > 0, 'the bar was seen while the pages were drawn')
    for (const { filled, done } of samples) assert.ok(Math.abs(filled - done) < 0.03, `the bar is ${filled} full at ${done}`)

    const pdf = join(out, 'Cable 7.pdf')
    const cover = pdfPageText(pdf, 1)
    assert.match(cover, /Cords\s+Launch cord 1,000 m · Receive cord 1,000 m/)
    assert.match(cover, /Limits\s+custom: Splice loss <= \d/)
    assert.ok(!cover.includes('…'), 'nothing on the cover is cut short')
    // Each long name is whole: on its line, or over further lines of its cell.
    const firstCells = cover.split('\n').map((line) => line.trim().split(/\s{2,}/)[0])
    for (const name of names.slice(0, 8)) {
      const at = firstCells.findIndex((cell) => cell.length > 8 && name.startsWith(cell))
      assert.ok(at >= 0, `${name} starts a line of the cover`)
      let whole = firstCells[at]
      for (let next = at + 1; whole.length < name.length && next < firstCells.length; next++) whole += firstCells[next]
      assert.equal(whole, name, `${name} is whole`)
    }
  })

  test('at 800 × 600 the saved notice leaves the table uncovered and breaks its paths only at "/"', async () => {
    await driver.manage().window().setRect({ width: 800, height: 600 })
    await screenshot(driver, 'printing-saved-notice-800')
    const layout = await driver.executeScript(
      `const notice = document.querySelector('.batch-notice').getBoundingClientRect()
       const table = document.querySelector('.table-scroll').getBoundingClientRect()
       return {
         noticeBottom: notice.bottom, tableTop: table.top,
         names: [...document.querySelectorAll('.batch-notice .saved-name, .batch-notice .path-part')].map((part) => part.getClientRects().length),
       }`,
    )
    assert.ok(layout.noticeBottom <= layout.tableTop, `the notice ends at ${layout.noticeBottom}, the table starts at ${layout.tableTop}`)
    assert.ok(layout.names.length > 0)
    assert.ok(layout.names.every((lines) => lines === 1), `every name and folder on one line: ${layout.names}`)
    await dismissNotice(driver)
  })
})
