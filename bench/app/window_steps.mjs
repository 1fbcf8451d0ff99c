// The steps both app benchmarks take in the window, as a user would: clicks through WebDriver,
// dialogs answered through the harness, each measured from the page's DOM, the files written
// and /proc.
import { existsSync, statSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as sleep } from 'node:timers/promises'
import { answerNextSaveDialog } from '../../e2e/harness.mjs'
import { lastClick, settledChartPaint, startFrames, stopFrames, stopWatchingChart, watchChart } from './page_probe.mjs'
import { webProcessMemory } from './web_process_memory.mjs'

const chartTimeoutMs = 30_000
const exportTimeoutMs = 120_000
// A chart counts as drawn once it has painted after the click and then stayed still this long.
const chartQuietMs = 500
// A click after which the chart paints nothing for this long was on the file it already showed.
export const chartIdleMs = 10_000
// A saved file counts as complete once its size has stayed the same this long.
const fileQuietMs = 300
// Memory is read after the page has had this long to settle (and collect garbage).
const memorySettleMs = 3_000

/** Asks `probe` every 50 ms until it gives a value (not null, undefined or false); that value. */
export async function waitFor(what, timeoutMs, probe) {
  const deadline = Date.now() + timeoutMs
  for (;;) {
    const value = await probe()
    if (value !== null && value !== undefined && value !== false) return value
    if (Date.now() > deadline) throw new Error(`${what} did not happen within ${timeoutMs / 1000} s`)
    await sleep(50)
  }
}

export async function settledMemory(display) {
  await sleep(memorySettleMs)
  return webProcessMemory(display)
}

export async function clickElement(driver, locator) {
  const element = await driver.findElement(locator)
  await driver.executeScript('arguments[0].scrollIntoView({ block: "nearest", behavior: "instant" })', element)
  await element.click()
}

// The file's name as the list shows it, wherever the list puts it, whole or shortened to its
// column (the whole name then in `data-whole`).
function fileNameLocator(path) {
  const name = path.slice(path.lastIndexOf('/') + 1)
  return { xpath: `//*[contains(concat(" ", normalize-space(@class), " "), " file-list ")]//*[normalize-space(text())="${name}" or @data-whole="${name}"]` }
}

/** Clicks a file in the file list → its chart painted (ms); null when the chart did not paint again. */
export async function clickToChart(driver, path) {
  await watchChart(driver)
  await clickElement(driver, fileNameLocator(path))
  const { drawnMs } = await waitFor('the chart being drawn', chartTimeoutMs, () => settledChartPaint(driver, chartQuietMs, chartIdleMs))
  await stopWatchingChart(driver)
  return drawnMs
}

/** The wall-clock time at which the file reached its final size. */
export async function savedAt(path, timeoutMs = exportTimeoutMs) {
  let size = -1
  let sizeSince = 0
  const deadline = Date.now() + timeoutMs
  for (;;) {
    const now = Date.now()
    const current = existsSync(path) ? statSync(path).size : -1
    if (current !== size) {
      size = current
      sizeSince = now
    } else if (size > 0 && now - sizeSince >= fileQuietMs) {
      return sizeSince
    }
    if (now > deadline) throw new Error(`${path} was not saved within ${timeoutMs / 1000} s`)
    await sleep(5)
  }
}

// Click an export button of the report shown with the save dialog answered → the file saved;
// then waits for the export to end (its button enabled again).
async function exportReport(driver, kind, destination) {
  await answerNextSaveDialog(driver, destination)
  const button = await driver.findElement({ css: `.export-buttons .export-${kind}` })
  await driver.executeScript('arguments[0].scrollIntoView({ block: "center", behavior: "instant" })', button)
  await startFrames(driver)
  await button.click()
  const saved = await savedAt(destination)
  const click = await lastClick(driver)
  const savedInPage = click.at + (saved - click.epoch)
  const frames = await stopFrames(driver, click.at, savedInPage)
  await waitFor(`the ${kind} export to end`, exportTimeoutMs, () => button.isEnabled())
  return { kind, savedMs: saved - click.epoch, longestFrameGapMs: frames.longestGapMs, bytes: statSync(destination).size }
}

/**
 * Exports the report shown `count` times, PNG and PDF in turn, into `outputFolder`; each
 * export's figures, and the web process's memory after the first and after the last.
 */
export async function exportRepeatedly(driver, display, outputFolder, count, log) {
  const exports = []
  const memory = []
  for (let index = 0; index < count; index++) {
    const kind = index % 2 === 0 ? 'png' : 'pdf'
    const exported = await exportReport(driver, kind, join(outputFolder, `report-${index + 1}.${kind}`))
    exports.push(exported)
    log(`export ${index + 1} (${kind}): ${exported.savedMs} ms, longest frame gap ${exported.longestFrameGapMs.toFixed(0)} ms`)
    if (index === 0 || index === count - 1) memory.push(await settledMemory(display))
  }
  return { exports, firstExport: memory[0], lastExport: memory[1] }
}
