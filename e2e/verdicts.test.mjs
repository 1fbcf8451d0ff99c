// The judge's verdicts in the real window, on the cable sample shot from both ends with about
// 1 km of launch and receive cord: with the cords set nothing fails on a cord or the fibre end;
// with a tight splice limit saved as a named set, the trace's badge, the table's line and the
// Link Events table all say FAIL for the same event; and the cords and the set are back after a
// restart with the same data folder.
import assert from 'node:assert/strict'
import { readdirSync } from 'node:fs'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { By } from 'selenium-webdriver'
import { copyCorpusFile, startApp, tempDir } from './harness.mjs'
import { openSettings, openThroughDialog, press, showTable, typeInto } from './tableSteps.mjs'

const waitMs = 30_000
const cableNames = readdirSync(join(import.meta.dirname, '..', 'tests', 'corpus', 'cable')).filter((name) => name.endsWith('.sor'))
const setName = 'Tight splices'

// Each line's file cell, result text, tooltip and marked cells.
async function tableLines(driver) {
  return driver.executeScript(`return [...document.querySelectorAll('tr.table-entry')].map((line) => ({
    files: line.querySelector('td.cell-file .entry-name').title,
    result: line.querySelector('td.cell-result').textContent.trim(),
    title: line.getAttribute('title') ?? '',
    marked: [...line.querySelectorAll('td.failing-cell')].map((cell) => [...cell.classList].find((name) => name.startsWith('cell-')).slice(5)),
  }))`)
}

async function badgeText(driver) {
  const found = await driver.findElements(By.css('.verdict-badge'))
  return found.length === 0 ? null : (await found[0].getText()).trim()
}

async function showFirstLine(driver) {
  await press(driver, await driver.findElement(By.css('tr.table-entry td.cell-file')))
  await press(driver, await driver.findElement(By.css('button.show-trace')))
  await driver.wait(async () => (await driver.findElements(By.css('.analysis-heading'))).length > 0, waitMs, 'the trace view')
}

describe('verdicts on the cable sample', () => {
  const dir = tempDir('traceloom-verdicts-')
  const dataHome = tempDir('traceloom-verdicts-data-')
  const paths = cableNames.map((name) => copyCorpusFile(join('cable', name), dir))
  let app
  let driver

  before(async () => {
    app = await startApp({ dataHome })
    driver = app.driver
    await openThroughDialog(driver, paths, waitMs)
    await showTable(driver)
    await driver.wait(async () => (await tableLines(driver)).length > 0, waitMs, 'the table filled')
  })
  after(() => app?.quit())

  test('with 1,000 m cords every trace and pair passes', async () => {
    await showFirstLine(driver)
    await openSettings(driver, waitMs)
    await typeInto(driver, '#launch-cord', '1000')
    await typeInto(driver, '#receive-cord', '1000')
    await driver.wait(async () => (await badgeText(driver)) === 'pass', waitMs, 'the trace passes')
    await showTable(driver)
    await driver.wait(async () => {
      const lines = await tableLines(driver)
      return lines.length > 0 && lines.every((line) => line.result === 'pass')
    }, waitMs, 'every line passes')
    // Warnings may remain (a cord's connector not found); no reason does.
    for (const line of await tableLines(driver)) {
      assert.equal(line.title.split('\n')[0], 'pass', `${line.files}: ${line.title}`)
      assert.deepEqual(line.marked, [], line.files)
    }
  })

  test('a tight splice limit saved as a set fails the same event on the badge, the table and the Link Events table', async () => {
    await showFirstLine(driver)
    await openSettings(driver, waitMs)
    await typeInto(driver, '#limit-non-reflective-loss', '0.10')
    await typeInto(driver, '#limit-set-name', setName)
    await press(driver, await driver.findElement(By.css('button.save-limit-set')))
    await driver.wait(async () => (await badgeText(driver)) === `✕ FAIL · ${setName}`, waitMs, 'the badge says FAIL with the set')

    const reasons = await driver.executeScript('return [...document.querySelectorAll(".verdict-reason")].map((item) => item.textContent.replace(/^✕\\s*/, "").trim())')
    assert.ok(reasons.length > 0 && reasons.every((reason) => reason.includes('splice loss')), reasons.join('\n'))
    const failingRows = await driver.executeScript(`return [...document.querySelectorAll('.link-events tr.failing-event')].map((row) => ({
      distance: row.querySelector('td.event-distance').textContent.trim(), title: row.getAttribute('title'), mark: row.querySelector('.event-fail')?.textContent.trim() }))`)
    assert.ok(failingRows.length > 0, 'a failing event marked')
    for (const row of failingRows) {
      assert.equal(row.mark, '✕ FAIL')
      assert.ok(reasons.includes(row.title), `${row.title} is among the reasons`)
      assert.ok(row.title.includes(`${row.distance} m`), `${row.title} names ${row.distance} m`)
    }
    const cordRows = await driver.executeScript('return document.querySelectorAll(".link-events tr.outside-link .cord-badge").length')
    assert.ok(cordRows >= 1, 'the launch cord events set apart')

    await showTable(driver)
    await driver.wait(async () => (await tableLines(driver)).some((line) => line.result === 'FAIL'), waitMs, 'a failing line')
    const failing = (await tableLines(driver)).filter((line) => line.result === 'FAIL')
    for (const line of failing) {
      assert.match(line.title, new RegExp(`^FAIL · ${setName}\\n.*splice loss`), line.title)
      assert.deepEqual(line.marked, ['worstNonReflective'])
    }
  })

  test('the cords and the limit set are back after a restart', async () => {
    await app.quit()
    app = await startApp({ dataHome })
    driver = app.driver
    const kept = await driver.wait(async () => {
      const settings = await driver.executeScript(`const s = window.__traceloom.viewSettings
        return { launch: s.launchCordM, receive: s.receiveCordM, name: s.limitsName, splice: s.limits.maxNonReflectiveLossDb, sets: s.limitSets.map((set) => set.name) }`)
      return settings.launch === 1000 ? settings : false
    }, waitMs, 'the saved settings taken')
    assert.deepEqual(kept, { launch: 1000, receive: 1000, name: setName, splice: 0.1, sets: [setName] })
  })
})
