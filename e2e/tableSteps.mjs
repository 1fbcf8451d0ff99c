// Steps the traces table's end-to-end tests share: opening traces through the answered Open
// dialog, showing the table, pressing a control where the page scrolls smoothly, and setting the
// cords and limits the table's lines are judged by.
import { By } from 'selenium-webdriver'
import { answerNextOpenDialog } from './harness.mjs'

/** The corpus's traces that decode; its two revision-1 files fail to open and have no line. */
export const decodableCorpusNames = [
  'EXFO_FTB7400_1550_U.SOR',
  'EXFO_FTB7400_1625_U.SOR',
  'JDSU_MTS6000_1310_G.sor',
  'JDSU_MTS6000_1550_G.sor',
  'grandway_11.SOR',
  'grandway_1550_50ns_2km.sor',
  'grandway_File_0003.sor',
  'sample1310_lowDR.sor',
]

/** The corpus's revision-1 files, which fail to open. */
export const revisionOneCorpusNames = ['rev1_M200_Sample_005_S13.sor', 'rev1_demo_ab.sor']

// The page scrolls smoothly, which would move a control away under the pointer: jump instead.
export async function press(driver, element) {
  await driver.executeScript('arguments[0].scrollIntoView({ block: "center", inline: "center", behavior: "instant" })', element)
  await element.click()
}

/** Clicks Open with the dialog answered by `paths`, and waits until each is read or refused. */
export async function openThroughDialog(driver, paths, waitMs) {
  await answerNextOpenDialog(driver, paths)
  await driver.findElement(By.xpath('//button[normalize-space()="Open"]')).click()
  await driver.wait(
    () => driver.executeScript('return window.__traceloom.store.files.size + window.__traceloom.store.loadErrors.size === arguments[0]', paths.length),
    waitMs,
    'every file read or refused',
  )
}

/** Replaces the text of the field `selector` finds with `text`, as typed. */
export async function typeInto(driver, selector, text) {
  const field = await driver.findElement(By.css(selector))
  await driver.executeScript('arguments[0].scrollIntoView({ block: "center", behavior: "instant" })', field)
  await field.clear()
  await field.sendKeys(text)
}

/** Opens the settings card, with its cords and limits, unless it is open. */
export async function openSettings(driver, waitMs) {
  if ((await driver.findElements(By.css('.settings-card'))).length > 0) return
  await press(driver, await driver.findElement(By.xpath('//button[contains(normalize-space(), "Settings")]')))
  await driver.wait(async () => (await driver.findElements(By.css('.judging-settings'))).length > 0, waitMs, 'the settings card open')
}

/** Switches the main area to the traces table. */
export async function showTable(driver) {
  await press(driver, await driver.findElement(By.css('button.show-table')))
}
