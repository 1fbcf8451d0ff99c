// One run of the app benchmark: a fresh window opens the trace set through the Open dialog, the
// user clicks three files and closes every file, then opens the largest trace again and exports
// its report twenty times. Every step is
// driven as a user would (clicks through WebDriver, dialogs answered through the harness) and
// measured from the page's DOM, the files written and /proc.
import { existsSync, rmSync, statSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as sleep } from 'node:timers/promises'
import { answerNextOpenDialog, answerNextSaveDialog, startApp, tempDir } from '../../e2e/harness.mjs'
import {
  countByScrolling,
  installPageProbe,
  lastClick,
  listedAt,
  listedCount,
  pageNow,
  settledChartPaint,
  startFrames,
  stopFrames,
  stopWatchingChart,
  watchChart,
} from './page_probe.mjs'
import { anotherTraceIndex, firstTraceIndex, largestTraceIndex } from './trace_set.mjs'
import { webProcessMemory } from './web_process_memory.mjs'

export const exportCount = 20

const openTimeoutMs = 300_000
const chartTimeoutMs = 30_000
const exportTimeoutMs = 120_000
const closeTimeoutMs = 60_000
// Frames are still logged this long after the last file is listed: work that trails the rows
// (the traces' data arriving) can freeze the page too.
const openTailMs = 1_000
// A list that draws only the rows in view is counted by scrolling once it has been still this long.
const listQuietMs = 1_000
// A chart counts as drawn once it has painted after the click and then stayed still this long.
const chartQuietMs = 500
// A click after which the chart paints nothing for this long was on the file it already showed.
const chartIdleMs = 10_000
// A saved file counts as complete once its size has stayed the same this long.
const fileQuietMs = 300
// Memory is read after the page has had this long to settle (and collect garbage).
const memorySettleMs = 3_000

async function waitFor(what, timeoutMs, probe) {
  const deadline = Date.now() + timeoutMs
  for (;;) {
    const value = await probe()
    if (value !== null && value !== undefined && value !== false) return value
    if (Date.now() > deadline) throw new Error(`${what} did not happen within ${timeoutMs / 1000} s`)
    await sleep(50)
  }
}

async function settledMemory(display) {
  await sleep(memorySettleMs)
  return webProcessMemory(display)
}

async function clickElement(driver, locator) {
  const element = await driver.findElement(locator)
  await driver.executeScript('arguments[0].scrollIntoView({ block: "nearest", behavior: "instant" })', element)
  await element.click()
}

// The page time at which every file was listed, or null while not yet. A list that draws only
// the rows in view, with no count of its own, is counted by scrolling through it once it has
// stopped changing; every file was then listed at its last change.
async function listedAtOrByScrolling(driver, target) {
  const at = await listedAt(driver)
  if (at !== null) return at
  const scrolled = await countByScrolling(driver, listQuietMs)
  return scrolled !== null && scrolled.count >= target ? scrolled.listChanged : null
}

// Click Open with the dialog answered by every path → the first frame showing every file.
async function openAll(driver, paths) {
  await answerNextOpenDialog(driver, paths)
  await startFrames(driver, paths.length)
  await clickElement(driver, { xpath: '//button[normalize-space()="Open"]' })
  const listed = await waitFor('listing every file', openTimeoutMs, () => listedAtOrByScrolling(driver, paths.length))
  const click = await lastClick(driver)
  await waitFor('the frames after the listing', openTimeoutMs, async () => (await pageNow(driver)) >= listed + openTailMs)
  const frames = await stopFrames(driver, click.at, null, listed)
  return { listedMs: listed - click.at, longestFrameGapMs: frames.longestGapMs, framesDrawn: frames.frames }
}

// The file's name as the list shows it, wherever the list puts it.
function fileNameLocator(path) {
  const name = path.slice(path.lastIndexOf('/') + 1)
  return { xpath: `//*[contains(concat(" ", normalize-space(@class), " "), " file-list ")]//*[normalize-space(text())="${name}"]` }
}

// Click a file in the list → its chart painted; null when the chart did not paint again.
async function clickToChart(driver, path) {
  await watchChart(driver)
  await clickElement(driver, fileNameLocator(path))
  const { drawnMs } = await waitFor('the chart being drawn', chartTimeoutMs, () => settledChartPaint(driver, chartQuietMs, chartIdleMs))
  await stopWatchingChart(driver)
  return drawnMs
}

// The wall-clock time at which the file reached its final size.
async function savedAt(path) {
  let size = -1
  let sizeSince = 0
  const deadline = Date.now() + exportTimeoutMs
  for (;;) {
    const now = Date.now()
    const current = existsSync(path) ? statSync(path).size : -1
    if (current !== size) {
      size = current
      sizeSince = now
    } else if (size > 0 && now - sizeSince >= fileQuietMs) {
      return sizeSince
    }
    if (now > deadline) throw new Error(`${path} was not saved within ${exportTimeoutMs / 1000} s`)
    await sleep(5)
  }
}

// Click an export button with the save dialog answered → the file saved; then waits for the
// export to end (its button enabled again).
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

// Closes every file through its close button, one after the other as they come into view.
async function closeAll(driver) {
  await driver.executeAsyncScript(
    `const [timeoutMs, done] = arguments
     const deadline = performance.now() + timeoutMs
     const step = () => {
       const close = document.querySelector('button[title="Close file"]')
       if (!close && window.__bench.listedCount() === 0) return done()
       if (performance.now() > deadline) return done()
       if (close) close.click()
       requestAnimationFrame(step)
     }
     step()`,
    closeTimeoutMs,
  )
  const left = await listedCount(driver)
  if (left !== 0) throw new Error(`${left} files still listed after closing them all`)
}

// Opens one file alone and shows it, as the file the exports report on.
async function openOne(driver, path) {
  await answerNextOpenDialog(driver, [path])
  await clickElement(driver, { xpath: '//button[normalize-space()="Open"]' })
  await waitFor('listing the file', openTimeoutMs, async () => (await listedCount(driver)) === 1)
  await clickToChart(driver, path)
}

async function exportRepeatedly(driver, display, outputFolder, log) {
  const exports = []
  const memory = []
  for (let index = 0; index < exportCount; index++) {
    const kind = index % 2 === 0 ? 'png' : 'pdf'
    const exported = await exportReport(driver, kind, join(outputFolder, `report-${index + 1}.${kind}`))
    exports.push(exported)
    log(`export ${index + 1} (${kind}): ${exported.savedMs} ms, longest frame gap ${exported.longestFrameGapMs.toFixed(0)} ms`)
    if (index === 0 || index === exportCount - 1) memory.push(await settledMemory(display))
  }
  return { exports, firstExport: memory[0], lastExport: memory[1] }
}

// One whole run; resolves to its figures. The exports run after every file has been closed, on
// the largest trace opened again alone, so that what they leave behind shows in their own figures
// and not in the memory after closing.
export async function runSession(traceSet, log) {
  const app = await startApp()
  const { driver, display } = app
  const outputFolder = tempDir('traceloom-bench-out-')
  try {
    await installPageProbe(driver)
    const memoryBefore = await settledMemory(display)
    log(`memory before opening: RSS ${memoryBefore.rssMb.toFixed(0)} MB, native ${memoryBefore.nativeRssMb.toFixed(0)} MB`)

    const open = await openAll(driver, traceSet.paths)
    log(`listed ${traceSet.paths.length} files in ${open.listedMs.toFixed(0)} ms, longest frame gap ${open.longestFrameGapMs.toFixed(0)} ms`)
    const memoryOpen = await settledMemory(display)
    log(`memory after opening: RSS ${memoryOpen.rssMb.toFixed(0)} MB, native ${memoryOpen.nativeRssMb.toFixed(0)} MB`)

    const chart = {}
    for (const [name, index] of [['first', firstTraceIndex], ['another', anotherTraceIndex], ['largest', largestTraceIndex]]) {
      chart[name] = await clickToChart(driver, traceSet.paths[index])
      log(`click → chart (${name}): ${chart[name] === null ? `no repaint within ${chartIdleMs / 1000} s (the file was shown already?)` : `${chart[name].toFixed(0)} ms`}`)
    }

    await closeAll(driver)
    const memoryClosed = await settledMemory(display)
    log(`memory after closing every file: RSS ${memoryClosed.rssMb.toFixed(0)} MB, native ${memoryClosed.nativeRssMb.toFixed(0)} MB`)

    await openOne(driver, traceSet.paths[largestTraceIndex])
    const { exports, firstExport, lastExport } = await exportRepeatedly(driver, display, outputFolder, log)

    return { open, chart, exports, memory: { before: memoryBefore, open: memoryOpen, closed: memoryClosed, firstExport, lastExport } }
  } finally {
    await app.quit()
    rmSync(outputFolder, { recursive: true, force: true })
  }
}
