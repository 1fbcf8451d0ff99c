// The traces table in the real window: the corpus's traces opened through the Open dialog, one
// line each with the figures the command-line tool prints for them, sorted by a title click,
// filtered by text, and a line's trace shown in the trace view.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { copyFileSync } from 'node:fs'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { By } from 'selenium-webdriver'
import { answerNextOpenDialog, copyCorpusFile, repoRoot, startApp, tempDir } from './harness.mjs'
import { decodableCorpusNames, openThroughDialog, press, showTable } from './tableSteps.mjs'

const waitMs = 30_000
const traceNames = decodableCorpusNames

// The rows as `traceloom-cli table` prints them, by file name.
function cliRows(paths) {
  const cli = process.env.TRACELOOM_CLI ?? join(repoRoot, 'build', 'traceloom-cli')
  const output = execFileSync(cli, ['table', ...paths, '--format', 'jsonl'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] })
  return new Map(
    output
      .trim()
      .split('\n')
      .map((line) => JSON.parse(line))
      .map((row) => [row.file_name, row]),
  )
}

// The page shows figures with fixed decimals in en-US form; lengths in metres, grouped.
const fixed = (value, decimals) => (value == null ? '—' : value.toFixed(decimals))
const grouped = (value) =>
  value == null ? '—' : new Intl.NumberFormat('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(value)

async function fileCells(driver) {
  return driver.executeScript('return [...document.querySelectorAll("tr.table-entry td.cell-file")].map((cell) => cell.textContent.trim())')
}

async function lineCells(driver, fileName) {
  return driver.executeScript(
    `const line = [...document.querySelectorAll('tr.table-entry')].find((row) => row.querySelector('td.cell-file').textContent.trim() === arguments[0])
     const figure = (cell) => [...cell.childNodes].filter((node) => !node.classList?.contains('failing-mark')).map((node) => node.textContent).join('').trim()
     return line && Object.fromEntries([...line.querySelectorAll('td[class*="cell-"]')].map((cell) =>
       [[...cell.classList].find((name) => name.startsWith('cell-')).slice(5), figure(cell)]))`,
    fileName,
  )
}

async function clickTitle(driver, column) {
  await press(driver, await driver.findElement(By.css(`th.head-${column} button`)))
}

describe('the traces table', () => {
  const dir = tempDir('traceloom-table-')
  const paths = traceNames.map((name) => copyCorpusFile(name, dir))
  let rows
  let app
  let driver

  before(async () => {
    rows = cliRows(paths)
    app = await startApp()
    driver = app.driver
    await openThroughDialog(driver, paths, waitMs)
    await showTable(driver)
    await driver.wait(async () => (await fileCells(driver)).length === paths.length, waitMs, 'a line per trace')
  })
  after(() => app?.quit())

  test('shows each trace with the figures the command-line tool prints', async () => {
    assert.deepEqual([...(await fileCells(driver))].sort(), [...traceNames].sort())
    for (const name of ['EXFO_FTB7400_1550_U.SOR', 'JDSU_MTS6000_1310_G.sor', 'grandway_File_0003.sor']) {
      const row = rows.get(name)
      assert.deepEqual(await lineCells(driver, name), {
        file: name,
        fibre: row.fibre_id?.trim() || '—',
        cable: row.cable_id?.trim() || '—',
        wavelength: String(row.wavelength_nm),
        pulse: String(row.pulse_width_ns),
        length: grouped(row.fibre_length_m),
        loss: fixed(row.end_to_end_loss_db, 3),
        attenuation: fixed(row.attenuation_db_per_km, 3),
        returnLoss: fixed(row.optical_return_loss_db, 2),
        events: String(row.shown_events),
        worstNonReflective: fixed(row.worst_non_reflective_loss_db, 3),
        worstReflective: fixed(row.worst_reflective_loss_db, 3),
        worstReflectance: fixed(row.worst_reflectance_db, 2),
        result: row.pass ? 'pass' : 'FAIL',
      })
    }
  })

  test('sorts by a column on a title click, then the other way', async () => {
    const byLength = [...rows.values()].sort((a, b) => a.fibre_length_m - b.fibre_length_m).map((row) => row.file_name)
    await clickTitle(driver, 'length')
    assert.deepEqual(await fileCells(driver), byLength)
    await clickTitle(driver, 'length')
    assert.deepEqual(await fileCells(driver), [...byLength].reverse())
  })

  test('keeps the lines holding the filter text', async () => {
    const filter = await driver.findElement(By.css('input.table-filter'))
    await filter.sendKeys('v.978')
    await driver.wait(async () => (await fileCells(driver)).length === 2, waitMs, 'the filter applied')
    assert.deepEqual([...(await fileCells(driver))].sort(), ['EXFO_FTB7400_1550_U.SOR', 'EXFO_FTB7400_1625_U.SOR'])
    await filter.clear()
    await filter.sendKeys('jdsu 1310')
    await driver.wait(async () => (await fileCells(driver)).length === 1, waitMs, 'the second filter applied')
    assert.deepEqual(await fileCells(driver), ['JDSU_MTS6000_1310_G.sor'])
  })

  test('selects the trace of a clicked line and shows it in the trace view', async () => {
    const line = await driver.findElement(By.css('tr.table-entry td.cell-file'))
    await press(driver, line)
    const path = join(dir, 'JDSU_MTS6000_1310_G.sor')
    await driver.wait(
      () => driver.executeScript('return window.__traceloom.store.currentFile === arguments[0]', path),
      waitMs,
      'the trace selected',
    )
    await press(driver, await driver.findElement(By.css('button.show-trace')))
    const heading = await driver.wait(async () => {
      const found = await driver.findElements(By.css('.analysis-heading'))
      return found.length > 0 ? found[0].getText() : false
    }, waitMs)
    assert.equal(heading, 'JDSU_MTS6000_1310_G.sor')
    await driver.wait(() => driver.executeScript('return !!document.querySelector(".chart-wrap canvas")'), waitMs, 'the chart drawn')
  })
})

describe('a table of three hundred traces', () => {
  const dir = tempDir('traceloom-table-many-')
  const count = 300
  const paths = Array.from({ length: count }, (_, index) => {
    const path = join(dir, `fibre-${String(index).padStart(3, '0')}.sor`)
    copyFileSync(join(repoRoot, 'tests', 'corpus', 'grandway_1550_50ns_2km.sor'), path)
    return path
  })
  let app
  let driver

  before(async () => {
    app = await startApp()
    driver = app.driver
    await answerNextOpenDialog(driver, paths)
    await driver.findElement(By.xpath('//button[normalize-space()="Open"]')).click()
    await showTable(driver)
    await driver.wait(
      () => driver.executeScript('return document.querySelector("table.entries-table")?.getAttribute("aria-rowcount") === arguments[0]', String(count + 1)),
      120_000,
      'a line per trace',
    )
  })
  after(() => app?.quit())

  test('draws only the lines in view, and the last ones once scrolled to the end', async () => {
    const first = await fileCells(driver)
    assert.ok(first.length > 0 && first.length < 60, `${first.length} lines drawn`)
    assert.equal(first[0], 'fibre-000.sor')
    await driver.executeScript('const box = document.querySelector(".table-scroll"); box.scrollTop = box.scrollHeight')
    await driver.wait(async () => (await fileCells(driver)).at(-1) === 'fibre-299.sor', waitMs, 'the last line drawn')
    assert.ok((await fileCells(driver)).length < 60)
  })
})
