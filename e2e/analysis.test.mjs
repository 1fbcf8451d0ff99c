// The analysis view in the real window: chart, link events, cursors and markers written to the
// sidecar beside the trace and read back after a restart, and the comparison of two traces.
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { readFile, rm } from 'node:fs/promises'
import path from 'node:path'
import { By, Key, until } from 'selenium-webdriver'
import { answerNextOpenDialog, copyCorpusFile, screenshot, startApp, tempDir } from './harness.mjs'

const waitMs = 15000

async function countOf(driver, css) {
  return (await driver.findElements(By.css(css))).length
}

async function waitForCount(driver, css, count) {
  await driver.wait(async () => (await countOf(driver, css)) === count, waitMs, `${count} × ${css}`)
}

async function waitForText(driver, css, text) {
  const element = await driver.wait(until.elementLocated(By.css(css)), waitMs)
  await driver.wait(until.elementTextIs(element, text), waitMs)
}

// The page scrolls smoothly, which would move a control away under the pointer: jump instead.
async function scrollTo(driver, element) {
  await driver.executeScript('arguments[0].scrollIntoView({ block: "center", behavior: "instant" })', element)
}

// The window is small: bring a control into view before clicking it.
async function press(driver, locator) {
  const element = await driver.findElement(locator)
  await scrollTo(driver, element)
  await element.click()
}

async function readSidecar(tracePath) {
  try {
    return JSON.parse(await readFile(`${tracePath}.annotations.json`, 'utf8'))
  } catch {
    return null
  }
}

async function waitForSidecar(tracePath, holds, what) {
  let sidecar = null
  const deadline = Date.now() + waitMs
  while (Date.now() < deadline) {
    sidecar = await readSidecar(tracePath)
    if (sidecar != null && holds(sidecar)) return sidecar
    await new Promise((resolve) => setTimeout(resolve, 100))
  }
  assert.fail(`sidecar never held ${what}: ${JSON.stringify(sidecar)}`)
}

async function openTraces(driver, paths) {
  await answerNextOpenDialog(driver, paths)
  await press(driver, By.xpath("//button[normalize-space()='Open']"))
  await waitForCount(driver, '.file-row', paths.length)
}

function fileRow(driver, tracePath) {
  const name = path.basename(tracePath)
  return driver.findElement(By.xpath(`//tr[contains(@class,'file-row')][.//span[contains(@class,'file-name') and @title='${name}']]`))
}

async function selectTrace(driver, tracePath) {
  await (await fileRow(driver, tracePath)).findElement(By.css('.file-cell')).click()
  await waitForText(driver, '.analysis-heading', path.basename(tracePath))
}

// Offsets from the chart's centre, so the clicks land inside the plotting area.
async function clickChart(driver, xOffset) {
  const chart = await driver.findElement(By.css('.chart-wrap .chart'))
  await scrollTo(driver, chart)
  await driver.actions().move({ origin: chart, x: xOffset, y: 0 }).click().perform()
}

// The canvas holds drawn pixels once the trace is plotted.
async function chartIsDrawn(driver) {
  return driver.executeScript(`
    const canvas = document.querySelector('.chart-wrap canvas')
    if (!canvas || canvas.width === 0) return false
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data
    for (let i = 3; i < pixels.length; i += 4) if (pixels[i] !== 0) return true
    return false
  `)
}

describe('analysis view', () => {
  let workDir
  let dataHome
  let traceA
  let traceB
  let app

  // The sidecars are written beside the traces, so the traces are copies in a directory of the test's own.
  before(() => {
    workDir = tempDir('traceloom-analysis-')
    dataHome = tempDir('traceloom-data-')
    traceA = copyCorpusFile('JDSU_MTS6000_1550_G.sor', workDir)
    traceB = copyCorpusFile('JDSU_MTS6000_1310_G.sor', workDir)
  })

  after(async () => {
    await app?.quit()
    await rm(workDir, { recursive: true, force: true })
    await rm(dataHome, { recursive: true, force: true })
  })

  it('plots the selected trace and lists its link events', async () => {
    app = await startApp({ dataHome })
    const { driver } = app
    await openTraces(driver, [traceA, traceB])
    await selectTrace(driver, traceA)
    await driver.wait(() => chartIsDrawn(driver), waitMs, 'chart canvas drawn')
    const heading = await driver.findElement(By.css('.link-events h5')).getText()
    assert.match(heading, /^Link Events \(4 shown , 1 hidden by thresholds\)/)
    // The faint reflection at event 4 is hidden; the numbers are the file's, as the report's.
    // Once the judge's row arrives, the events in the link carry their loss from its start.
    const lastCumulative = 'return document.querySelector(".link-events tbody tr:last-child td:nth-child(6)").textContent.trim()'
    await driver.wait(async () => (await driver.executeScript(lastCumulative)) !== '—', waitMs, 'the cumulative loss')
    const table = await driver.executeScript(`
      const headers = [...document.querySelectorAll('.link-events thead th')]
      return {
        headers: headers.map((cell) => cell.textContent.trim()),
        lines: Math.max(...headers.map((cell) => Math.round((cell.clientHeight - 8) / parseFloat(getComputedStyle(cell).lineHeight)))),
        rows: [...document.querySelectorAll('.link-events tbody tr')].map((row) => [...row.querySelectorAll('td')].map((cell) => cell.textContent.trim())),
      }`)
    assert.deepEqual(table.headers, ['#', 'Dist. (m)', 'Type', 'Refl. (dB)', 'Loss (dB)', 'Cum. (dB)', 'dB/km', 'Result'])
    assert.ok(table.lines <= 2, `headers on ${table.lines} lines at 800 × 600`)
    assert.deepEqual(table.rows.map((row) => row[0]), ['1', '2', '3', '5', '6'])
    assert.ok(table.rows.every((row) => /^\d+\.\d{3}$/.test(row[5])), `cumulative losses ${table.rows.map((row) => row[5])}`)
  })

  it('places two cursors in cursor mode and saves them beside the trace', async () => {
    const { driver } = app
    await press(driver, By.css('[data-action="cursor-mode"]'))
    await clickChart(driver, -80)
    await clickChart(driver, 80)
    await waitForCount(driver, '.cursor-table tbody tr', 2)
    await waitForCount(driver, '.section-table tbody tr', 1)
    await screenshot(driver, 'analysis-cursors')
    const sidecar = await waitForSidecar(traceA, (s) => s.cursors.length === 2, 'two cursors')
    assert.deepEqual(sidecar.cursors.map((cursor) => cursor.label), ['A', 'B'])
    assert.ok(sidecar.cursors[0].distance_m < sidecar.cursors[1].distance_m)
    await press(driver, By.css('[data-action="cursor-mode"]'))
  })

  it('saves a marker with its tag and note', async () => {
    const { driver } = app
    await press(driver, By.css('[data-action="marker-mode"]'))
    await clickChart(driver, 20)
    await driver.wait(until.elementLocated(By.css('.marker-form')), waitMs)
    await driver.findElement(By.id('marker-tag')).sendKeys('splice-J12')
    await driver.findElement(By.id('marker-note')).sendKeys('closure at the pole')
    await press(driver, By.xpath("//button[normalize-space()='Save marker']"))
    await waitForCount(driver, '.marker-list tbody tr', 1)
    const sidecar = await waitForSidecar(traceA, (s) => s.markers.length === 1, 'one marker')
    const [marker] = sidecar.markers
    assert.equal(marker.tag, 'splice-J12')
    assert.equal(marker.note, 'closure at the pole')
    assert.ok(Number.isInteger(marker.created_at) && marker.created_at < 1e11, 'created_at in seconds')
  })

  it('brings cursors and markers back after a restart', async () => {
    await app.quit()
    app = await startApp({ dataHome })
    const { driver } = app
    await openTraces(driver, [traceA])
    await selectTrace(driver, traceA)
    await waitForCount(driver, '.cursor-table tbody tr', 2)
    await waitForCount(driver, '.marker-list tbody tr', 1)
    const tag = await driver.findElement(By.css('.marker-list input.marker-tag')).getAttribute('value')
    assert.equal(tag, 'splice-J12')
  })

  it('commits a tag edited in the marker list when Enter is pressed', async () => {
    const { driver } = app
    const tag = await driver.findElement(By.css('.marker-list input.marker-tag'))
    await scrollTo(driver, tag)
    await tag.sendKeys(' edited')
    assert.equal((await readSidecar(traceA)).markers[0].tag, 'splice-J12', 'typing alone commits nothing')
    await tag.sendKeys(Key.ENTER)
    await waitForSidecar(traceA, (s) => s.markers[0]?.tag === 'splice-J12 edited', 'the edited tag')
  })

  it('removes the cursor of the pressed row and clears the rest', async () => {
    const { driver } = app
    await press(driver, By.css('.cursor-table tbody tr:last-child button[title="Remove cursor"]'))
    await waitForCount(driver, '.cursor-table tbody tr', 1)
    const sidecar = await waitForSidecar(traceA, (s) => s.cursors.length === 1, 'one cursor')
    assert.deepEqual(sidecar.cursors.map((cursor) => cursor.label), ['A'])
    await press(driver, By.css('[data-action="clear-cursors"]'))
    await waitForCount(driver, '.cursor-card', 0)
    await waitForSidecar(traceA, (s) => s.cursors.length === 0, 'no cursors')
    assert.equal(await driver.findElement(By.css('[data-action="clear-cursors"]')).isEnabled(), false)
  })

  it('compares two ticked traces event by event', async () => {
    const { driver } = app
    await answerNextOpenDialog(driver, [traceB])
    await press(driver, By.xpath("//button[normalize-space()='Open']"))
    await waitForCount(driver, '.file-row', 2)
    for (const tracePath of [traceA, traceB]) {
      await (await fileRow(driver, tracePath)).findElement(By.css('input[type="checkbox"]')).click()
    }
    await waitForText(driver, '.analysis-heading', 'Comparing 2 traces')
    await driver.wait(async () => (await countOf(driver, '.event-comparison tbody tr')) > 0, waitMs)
    assert.equal(await countOf(driver, '.link-events'), 0)
    const headers = await driver.findElements(By.css('.event-comparison thead th'))
    assert.equal(headers.length, 3)
  })
})
