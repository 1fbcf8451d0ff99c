// A long file list in the real window: only the rows in view are drawn, the page keeps the
// whole list's height, and scrolling to the end draws the last files, which can be selected.
import assert from 'node:assert/strict'
import { copyFileSync } from 'node:fs'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { By } from 'selenium-webdriver'
import { answerNextOpenDialog, corpusFile, startApp, tempDir } from './harness.mjs'

const waitMs = 30_000
const fileCount = 60

// Each drawn row's whole name (the text may be shortened to its cell).
async function drawnNames(driver) {
  return driver.executeScript('return [...document.querySelectorAll("tr.file-row .file-name")].map((name) => name.title)')
}

describe('a long file list', () => {
  const dir = tempDir('traceloom-list-')
  const names = Array.from({ length: fileCount }, (_, i) => `trace-${String(i).padStart(2, '0')}.sor`)
  let app
  let driver

  before(async () => {
    for (const name of names) copyFileSync(corpusFile('grandway_1550_50ns_2km.sor'), join(dir, name))
    app = await startApp()
    driver = app.driver
    await answerNextOpenDialog(driver, names.map((name) => join(dir, name)))
    await driver.findElement(By.xpath('//button[normalize-space()="Open"]')).click()
    await driver.wait(() => driver.executeScript('return window.__traceloom.store.files.size === arguments[0]', fileCount), waitMs, 'every file listed')
  })
  after(() => app?.quit())

  test('draws the first rows only, in a page as tall as the whole list', async () => {
    await driver.executeScript('window.scrollTo(0, 0)')
    await driver.sleep(200)
    const drawn = await drawnNames(driver)
    assert.deepEqual(drawn, names.slice(0, drawn.length))
    assert.ok(drawn.length < fileCount / 2, `${drawn.length} rows drawn`)
    const [rowHeight, listHeight] = await driver.executeScript(
      'return [document.querySelector("tr.file-row").getBoundingClientRect().height, document.querySelector(".file-table tbody").getBoundingClientRect().height]',
    )
    assert.ok(Math.abs(listHeight - rowHeight * fileCount) < fileCount, `list ${listHeight} px for rows of ${rowHeight} px`)
  })

  test('scrolled to the end, draws the last files, and the last one can be selected', async () => {
    await driver.executeScript('window.scrollTo(0, document.documentElement.scrollHeight)')
    await driver.wait(async () => (await drawnNames(driver)).at(-1) === names.at(-1), waitMs, 'the last row drawn')
    const drawn = await drawnNames(driver)
    assert.deepEqual(drawn, names.slice(fileCount - drawn.length))
    const last = await driver.findElement(By.xpath(`//tr[contains(@class,'file-row')][.//span[contains(@class,'file-name') and @title='${names.at(-1)}']]//td[contains(@class,'file-cell')]`))
    await last.click()
    await driver.wait(() => driver.executeScript('return window.__traceloom.store.currentFile === arguments[0]', join(dir, names.at(-1))), waitMs, 'the last file selected')
  })
})
