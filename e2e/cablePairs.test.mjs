// A cable shot from both ends pairs itself in the real window: the cable sample's eight traces,
// named by their two site codes and fibre number (ELMMIL0001 ↔ MILELM0001) and carrying the
// first direction's locations on the return shots, give one line per fibre with the figures of
// its two-ended analysis; and "Both directions" of a fibre has an average on every event inside
// the link between the 1 km cords, where one instrument's silent direction is measured on its
// own trace.
import assert from 'node:assert/strict'
import { readdirSync } from 'node:fs'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { By } from 'selenium-webdriver'
import { copyCorpusFile, startApp, tempDir } from './harness.mjs'
import { openSettings, openThroughDialog, press, showTable, typeInto } from './tableSteps.mjs'

const waitMs = 30_000
const missing = '—'
const cableNames = readdirSync(join(import.meta.dirname, '..', 'tests', 'corpus', 'cable')).filter((name) => name.endsWith('.sor'))

// Each line's whole file name (the tooltip: the cell may be shortened) and its shown figures.
async function tableLines(driver) {
  return driver.executeScript(`return [...document.querySelectorAll('tr.table-entry')].map((line) => ({
    files: line.querySelector('td.cell-file .entry-name').title,
    length: line.querySelector('td.cell-length')?.textContent.trim() ?? null,
    loss: line.querySelector('td.cell-loss')?.textContent.trim() ?? null,
    result: line.querySelector('td.cell-result').textContent.trim(),
  }))`)
}

describe('a cable shot from both ends', () => {
  const dir = tempDir('traceloom-cable-pairs-')
  const paths = cableNames.map((name) => copyCorpusFile(join('cable', name), dir))
  let app
  let driver

  before(async () => {
    app = await startApp()
    driver = app.driver
  })
  after(() => app?.quit())

  test('pairs each fibre with its return shot, one line per fibre with its analysis', async () => {
    await openThroughDialog(driver, paths, waitMs)
    await showTable(driver)
    const settled = async () => {
      const lines = await tableLines(driver)
      return lines.length === 4 && lines.every((line) => line.loss !== missing && line.result !== '') ? lines : null
    }
    const lines = await driver.wait(settled, waitMs, 'four pair lines with their figures')
    assert.deepEqual(
      lines.map((line) => line.files),
      ['0001', '0002', '0003', '0004'].map((fibre) => `ELMMIL${fibre}_1550.sor + MILELM${fibre}_1550.sor`),
    )
    for (const line of lines) {
      assert.match(line.length, /^[\d,]+\.\d+$/, `a length for ${line.files}`)
      assert.match(line.loss, /^\d+\.\d{3}$/, `a loss for ${line.files}`)
    }
  })

  test('"Both directions" of a fibre averages every event inside the link', async () => {
    await press(driver, await driver.findElement(By.css('button.show-trace')))
    const fileRow = (name) => driver.findElement(By.xpath(`//tr[contains(@class,'file-row')][.//*[@title='${name}']]`))
    await press(driver, await (await fileRow('ELMMIL0001_1550.sor')).findElement(By.css('td.file-cell')))
    await openSettings(driver, waitMs)
    await typeInto(driver, '#launch-cord', '1000')
    await typeInto(driver, '#receive-cord', '1000')
    for (const name of ['ELMMIL0001_1550.sor', 'MILELM0001_1550.sor']) {
      await press(driver, await (await fileRow(name)).findElement(By.css('input[type="checkbox"]')))
    }
    await press(driver, await driver.findElement(By.css('button.both-directions')))
    const rows = await driver.wait(async () => {
      const read = await driver.executeScript(`return [...document.querySelectorAll('.bidirectional-table tbody tr')].map((row) => ({
        inLink: !row.classList.contains('outside-link'),
        cells: [...row.querySelectorAll('td')].map((cell) => cell.textContent.trim()),
      }))`)
      return read.length > 0 ? read : null
    }, waitMs, 'the aligned events')
    const inside = rows.filter((row) => row.inLink)
    assert.ok(inside.length >= 10, `the link's events: ${JSON.stringify(rows)}`)
    // Position, event, then the losses A→B, B→A and their average.
    for (const row of inside) assert.notEqual(row.cells[4], missing, `an average at ${row.cells[0]}: ${row.cells.join(' | ')}`)
    const measured = inside.filter((row) => row.cells[2].includes('*') || row.cells[3].includes('*'))
    assert.ok(measured.length > 0, 'some figure was measured on the silent direction\'s trace')
  })
})
