// The workspace in the real window: opening files through the open dialog, the file list with
// its descriptions, duplicate badge and load-error alert, closing a file, and the settings.
import assert from 'node:assert/strict'
import { copyFileSync } from 'node:fs'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { By, until } from 'selenium-webdriver'
import { answerNextOpenDialog, corpusFile, screenshot, startApp, tempDir } from './harness.mjs'

const waitMs = 15_000

// The texts of the elements `css` finds; a file name's whole text, which its tooltip holds (the
// name may be shortened to its place).
async function texts(driver, css) {
  return driver.executeScript(
    'return [...document.querySelectorAll(arguments[0])].map((element) => element.classList.contains("file-name") ? element.title : element.textContent.trim())',
    css,
  )
}

async function waitForTexts(driver, css, expected) {
  await driver
    .wait(async () => JSON.stringify(await texts(driver, css)) === JSON.stringify(expected), waitMs)
    .catch(async () => assert.deepEqual(await texts(driver, css), expected, css))
}

// The description the file list should show, in the app's time zone (the same as this process's).
function expectedDescription(stamp, wavelength) {
  const parts = []
  if (stamp) {
    const at = new Date(stamp * 1000)
    const two = (n) => String(n).padStart(2, '0')
    parts.push(
      `${at.getFullYear()}-${two(at.getMonth() + 1)}-${two(at.getDate())} ${two(at.getHours())}:${two(at.getMinutes())}`,
    )
  }
  if (wavelength) parts.push(`${wavelength / 10}nm`)
  return parts.join(' · ')
}

async function openThroughDialog(driver, result) {
  await answerNextOpenDialog(driver, result)
  await driver.findElement(By.xpath('//button[normalize-space()="Open"]')).click()
}

function rowWithName(driver, name) {
  return driver.findElement(By.xpath(`//tr[.//span[contains(@class,"file-name") and @title="${name}"]]`))
}

async function thresholdFields(driver) {
  return driver.executeScript(
    'return [...document.querySelectorAll(".settings-card .trace-thresholds input[type=number]")].map((input) => input.value)',
  )
}

describe('workspace', () => {
  let app
  let driver
  const dir = tempDir('traceloom-workspace-')
  const jdsu = corpusFile('JDSU_MTS6000_1310_G.sor')
  const grandway = corpusFile('grandway_1550_50ns_2km.sor')
  const exfo = corpusFile('EXFO_FTB7400_1550_U.SOR')
  const copy = join(dir, 'span-copy.sor')
  copyFileSync(grandway, copy)

  before(async () => {
    app = await startApp()
    driver = app.driver
  })
  after(() => app?.quit())

  test('starts empty', async () => {
    await waitForTexts(driver, '.file-name', [])
    const empty = await driver.findElement(By.css('h4')).getText()
    assert.equal(empty, 'No file selected')
    assert.match(await driver.findElement(By.css('body')).getText(), /Open or select a file to get started\./)
  })

  test('lists the chosen files in dialog order with their descriptions', async () => {
    await openThroughDialog(driver, [grandway, jdsu, exfo])
    await waitForTexts(driver, '.file-name', ['grandway_1550_50ns_2km.sor', 'JDSU_MTS6000_1310_G.sor', 'EXFO_FTB7400_1550_U.SOR'])
    const records = await driver.executeScript(
      `const files = window.__traceloom.store.files
       return arguments[0].map((path) => files.get(path).fixed_parameters)`,
      [grandway, jdsu, exfo],
    )
    const descriptions = records.map((fixed) => expectedDescription(fixed.date_time_stamp, fixed.actual_wavelength))
    assert.match(descriptions[1], /^\d{4}-\d{2}-\d{2} \d{2}:\d{2} · 1310nm$/)
    await waitForTexts(driver, '.file-description', descriptions)
    assert.deepEqual(await texts(driver, '.load-error'), [])
    assert.equal(await driver.findElement(By.css('h4')).getText(), 'No file selected')
  })

  test('marks a copy under another name as a duplicate of the first', async () => {
    await openThroughDialog(driver, copy)
    await waitForTexts(driver, '.file-list .badge', ['dup'])
    const badge = await rowWithName(driver, 'span-copy.sor').findElement(By.css('.badge'))
    assert.equal(await badge.getAttribute('title'), 'Trace data matches grandway_1550_50ns_2km.sor')
  })

  test('shows a load error for a revision-1 file, which is never listed', async () => {
    await openThroughDialog(driver, corpusFile('rev1_demo_ab.sor'))
    const alert = await driver.wait(until.elementLocated(By.css('.load-error')), waitMs)
    assert.equal(await alert.findElement(By.css('.fw-bold')).getText(), 'Failed to load rev1_demo_ab.sor')
    assert.equal(await alert.findElement(By.css('.text-muted')).getText(), 'open_sorfile: Unable to parse OTDR file')
    await screenshot(driver, 'workspace-file-list')
    assert.equal((await texts(driver, '.file-name')).length, 4)
    await alert.findElement(By.css('button[aria-label="Dismiss"]')).click()
    await waitForTexts(driver, '.load-error', [])
  })

  test('selects a file, and closing the matched file removes the duplicate mark', async () => {
    await rowWithName(driver, 'JDSU_MTS6000_1310_G.sor').findElement(By.css('.file-cell')).click()
    await driver.wait(until.elementLocated(By.xpath('//h5[normalize-space()="JDSU_MTS6000_1310_G.sor"]')), waitMs)

    await rowWithName(driver, 'grandway_1550_50ns_2km.sor').findElement(By.css('button[title="Close file"]')).click()
    await waitForTexts(driver, '.file-name', ['JDSU_MTS6000_1310_G.sor', 'EXFO_FTB7400_1550_U.SOR', 'span-copy.sor'])
    await waitForTexts(driver, '.file-list .badge', [])

    await rowWithName(driver, 'JDSU_MTS6000_1310_G.sor').findElement(By.css('button[title="Close file"]')).click()
    await driver.wait(until.elementLocated(By.xpath('//h4[normalize-space()="No file selected"]')), waitMs)
  })

  test('switches units and resets the thresholds in the settings card', async () => {
    await rowWithName(driver, 'EXFO_FTB7400_1550_U.SOR').findElement(By.css('.file-cell')).click()
    const units = await driver.wait(until.elementLocated(By.xpath('//select[option[@value="ft"]]')), waitMs)
    await units.findElement(By.xpath('option[normalize-space()="Feet (ft)"]')).click()
    assert.equal(await driver.executeScript('return window.__traceloom.viewSettings.distanceUnit'), 'ft')

    await driver.findElement(By.css('button[title="Trace analysis thresholds + debug"]')).click()
    await driver.wait(until.elementLocated(By.css('.settings-card')), waitMs)
    assert.deepEqual(await thresholdFields(driver), ['0.05', '-65', '3'])

    const [loss, reflectance] = await driver.findElements(By.css('.settings-card .trace-thresholds input[type=number]'))
    await loss.clear()
    await loss.sendKeys('5')
    await reflectance.clear()
    await reflectance.sendKeys('-20')
    assert.deepEqual(
      await driver.executeScript(
        'const settings = window.__traceloom.viewSettings; return [settings.lossThresholdDb, settings.reflectanceThresholdDb]',
      ),
      [5, -20],
    )

    await driver.findElement(By.xpath('//button[normalize-space()="Reset thresholds"]')).click()
    await driver.wait(async () => JSON.stringify(await thresholdFields(driver)) === '["0.05","-65","3"]', waitMs)
    assert.equal(await driver.executeScript('return window.__traceloom.viewSettings.distanceUnit'), 'ft')
    await screenshot(driver, 'workspace-settings')
  })
})
