// The default 800 × 600 window in the real app: each file name keeps to one line, shortened in
// the middle and whole in its tooltip, and the chart fits the window's height with its
// distance axis in view. A larger window keeps whole names and the 600 px chart.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { By } from 'selenium-webdriver'
import { answerNextOpenDialog, corpusFile, screenshot, startApp } from './harness.mjs'

const waitMs = 20_000
const names = ['EXFO_FTB7400_1550_U.SOR', 'EXFO_FTB7400_1625_U.SOR', 'JDSU_MTS6000_1550_G.sor']

// Each listed name as laid out: its text, tooltip, line count, whether it is cut short (and
// fits), and whether it stays inside its cell.
async function listedNames(driver) {
  return driver.executeScript(`
    return [...document.querySelectorAll('.file-name')].map((name) => {
      const box = name.getBoundingClientRect()
      const cell = name.closest('td').getBoundingClientRect()
      return {
        text: name.textContent,
        title: name.title,
        lines: Math.round(box.height / parseFloat(getComputedStyle(name).lineHeight)),
        shortened: name.textContent !== name.title,
        fits: name.scrollWidth <= name.clientWidth,
        insideCell: box.left >= cell.left && box.right <= cell.right,
      }
    })`)
}

async function chartBox(driver) {
  return driver.executeScript(`
    const box = document.querySelector('.chart-wrap .chart').getBoundingClientRect()
    return { top: box.top, bottom: box.bottom, height: box.height, windowHeight: innerHeight, scrolled: scrollY }`)
}

async function resizeWindow(driver, width, height) {
  await driver.manage().window().setRect({ width, height })
  await driver.wait(() => driver.executeScript('return innerWidth === arguments[0] && innerHeight === arguments[1]', width, height), waitMs)
  // The chart follows its container's size on the next frame.
  await driver.sleep(500)
}

describe('the default 800 × 600 window', () => {
  let app
  let driver

  before(async () => {
    app = await startApp()
    driver = app.driver
    await answerNextOpenDialog(driver, names.map(corpusFile))
    await driver.findElement(By.xpath('//button[normalize-space()="Open"]')).click()
    await driver.wait(async () => (await driver.findElements(By.css('td.file-cell'))).length === names.length, waitMs, 'the file rows')
    await (await driver.findElements(By.css('td.file-cell')))[0].click()
    await driver.wait(() => driver.executeScript('return !!document.querySelector(".chart-wrap canvas")'), waitMs, 'the chart')
    await driver.sleep(1000)
  })
  after(() => app?.quit())

  test('opens at 800 × 600', async () => {
    assert.deepEqual(await driver.executeScript('return [innerWidth, innerHeight]'), [800, 600])
  })

  test('shows each file name on one line, whole or shortened in the middle, with the whole name as its tooltip', async () => {
    await screenshot(driver, 'layout-800x600')
    const listed = await listedNames(driver)
    assert.deepEqual(
      listed.map(({ title }) => title),
      names,
    )
    for (const name of listed) {
      // Shortened, a name spares its extension first.
      const [start, end] = name.text.split('…')
      const stem = name.title.replace(/\.\w{1,4}$/, '')
      assert.ok(!name.shortened || (stem.startsWith(start) && stem.endsWith(end)), `${name.text} is the start and end of ${name.title}`)
      assert.equal(name.lines, 1, `${name.text} on one line`)
      assert.equal(name.fits, true, `${name.text} fits`)
      assert.equal(name.insideCell, true, `${name.text} inside its cell`)
    }
  })

  test("fits the chart and its distance axis in the window's height", async () => {
    const box = await chartBox(driver)
    assert.equal(box.scrolled, 0)
    assert.ok(box.bottom <= box.windowHeight, `chart ${box.top}–${box.bottom} in a window ${box.windowHeight} high`)
    assert.ok(box.height >= 320, `chart height ${box.height}`)
  })

  test('a larger window keeps whole names and the 600 px chart', async () => {
    await resizeWindow(driver, 1280, 1000)
    await screenshot(driver, 'layout-1280x1000')
    for (const name of await listedNames(driver)) {
      assert.equal(name.shortened, false, `${name.text} whole`)
      assert.equal(name.fits, true, `${name.text} fits`)
      assert.equal(name.insideCell, true, `${name.text} inside its cell`)
    }
    assert.equal((await chartBox(driver)).height, 600)
  })
})
