// One run of the app benchmark: a fresh window opens the trace set through the Open dialog, the
// user clicks three files and closes every file, then opens the largest trace again and exports
// its report twenty times. Every step is
// driven as a user would (clicks through WebDriver, dialogs answered through the harness) and
// measured from the page's DOM, the files written and /proc.
import { rmSync } from 'node:fs'
import { answerNextOpenDialog, startApp, tempDir } from '../../e2e/harness.mjs'
import { countByScrolling, installPageProbe, lastClick, listedAt, listedCount, pageNow, startFrames, stopFrames } from './page_probe.mjs'
import { anotherTraceIndex, firstTraceIndex, largestTraceIndex } from './trace_set.mjs'
import { chartIdleMs, clickElement, clickToChart, exportRepeatedly, settledMemory, waitFor } from './window_steps.mjs'

export const exportCount = 20

const openTimeoutMs = 300_000
const closeTimeoutMs = 60_000
// Frames are still logged this long after the last file is listed: work that trails the rows
// (the traces' data arriving) can freeze the page too.
const openTailMs = 1_000
// A list that draws only the rows in view is counted by scrolling once it has been still this long.
const listQuietMs = 1_000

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
    const { exports, firstExport, lastExport } = await exportRepeatedly(driver, display, outputFolder, exportCount, log)

    return { open, chart, exports, memory: { before: memoryBefore, open: memoryOpen, closed: memoryClosed, firstExport, lastExport } }
  } finally {
    await app.quit()
    rmSync(outputFolder, { recursive: true, force: true })
  }
}
