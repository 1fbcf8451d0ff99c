// One run of the cable benchmark, in a fresh window showing the traces table: "Open folder" on
// the whole cable; the table scrolled from top to bottom by the keyboard and by the wheel, and
// sorted by each column in turn; every line exported as a batch (PDF, both CSVs, workbook), and
// another batch cancelled after some pages; then the largest trace's report exported again and
// again. Every step is driven as a user would (clicks and keys through WebDriver, the wheel
// through the X server, dialogs answered through the harness) and measured from the page's DOM, the files written and
// /proc.
import { mkdirSync, readdirSync, rmSync, statSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as sleep } from 'node:timers/promises'
import { setFormats } from '../../e2e/batchSteps.mjs'
import { answerNextFolderDialog, answerNextSaveDialog, startApp, tempDir } from '../../e2e/harness.mjs'
import { conditionMetAt, firstInput, forgetInput, installPageProbe, lastClick, pageNow, startFramesUntil, stopFrames } from './page_probe.mjs'
import { installTableProbe, scanTable, scrollTableToTop, sortableColumns, sortOf, topKeys } from './table_probe.mjs'
import { clickElement, clickToChart, exportRepeatedly, settledMemory, waitFor } from './window_steps.mjs'
import { pointAt, turnWheelDown } from './x_pointer.mjs'

export const cableExportCount = 60

const openTimeoutMs = 300_000
const stepTimeoutMs = 120_000
const batchTimeoutMs = 900_000
// Frames are still logged this long after the table is complete: work that trails the lines can
// freeze the page too.
const openTailMs = 1_000
// WebDriver's code for the ↓ key (the client library lives with the end-to-end tests).
const arrowDown = '\uE015'
// A held key repeats about thirty times a second.
const keyRepeatMs = 33
const keysPerPerform = 40
// A brisk turn of the wheel: a notch every 50 ms, asked whether at the end after each twenty.
const wheelNotchMs = 50
const notchesPerTurn = 20
// The batch is cancelled once this many pages have been drawn.
const cancelAfterPages = 10

const formats = ['pdf', 'csv', 'xlsx']
const batchFiles = (stem) => [`${stem}.pdf`, `${stem}-summary.csv`, `${stem}-events.csv`, `${stem}.xlsx`]

// Clicks what `locator` finds with the frame logger watching for `condition` (given `args`) →
// { click, met: the page time of the first frame in which it held, frames: the longest gap and
// the frames drawn from the click to that frame, or to `tailMs` after it }.
async function clickUntil(driver, locator, what, timeoutMs, [condition, ...args], tailMs = 0) {
  await startFramesUntil(driver, condition, ...args)
  await clickElement(driver, locator)
  const met = await waitFor(what, timeoutMs, () => conditionMetAt(driver))
  const click = await lastClick(driver)
  if (tailMs > 0) await waitFor(`the frames after ${what}`, timeoutMs, async () => (await pageNow(driver)) >= met + tailMs)
  const frames = await stopFrames(driver, click.at, tailMs > 0 ? null : met, met)
  return { click, met, frames }
}

// "Open folder" with the table shown → the first frame in which the table lists every line and
// is waiting for nothing; then every line read by scrolling through the table, to check that
// each is a pair with its analysis. Were one missing, the table's own word was early: the time
// is then taken when a later scan finds them all.
async function openFolder(driver, folder, lines, log) {
  await clickElement(driver, { css: 'button.show-table' })
  // Beside the table the file list, with the Open buttons, may be folded away: unfolded first.
  if ((await driver.findElements({ css: 'button.open-folder-button' })).length === 0) {
    await clickElement(driver, { css: 'button.file-list-toggle' })
  }
  await answerNextFolderDialog(driver, folder)
  const openFolderButton = { xpath: '//button[normalize-space()="Open folder"]' }
  const { click, met, frames } = await clickUntil(driver, openFolderButton, 'every line listed and analysed', openTimeoutMs, ['tableComplete', lines], openTailMs)
  let completeMs = met - click.at
  const scan = await scanTable(driver)
  const checkedLate = scan.lines !== lines || scan.analysed !== lines
  if (checkedLate) {
    log(`the table said it was complete, yet scrolling through it found ${scan.analysed} of ${lines} lines analysed (${scan.pending.join(', ')}); scanning again`)
    await waitFor('every line analysed, by scrolling', openTimeoutMs, async () => {
      const again = await scanTable(driver)
      return again.lines === lines && again.analysed === lines
    })
    completeMs = (await pageNow(driver)) - click.at
  }
  return { completeMs, checkedLate, longestFrameGapMs: frames.longestGapMs, framesDrawn: frames.frames }
}

// From the first key press or wheel turn to the first frame in which the condition held:
// { ms, longestFrameGapMs }. `drive(met)` sends the input, asking `met()` whether to go on.
async function timedPass(driver, what, condition, args, drive) {
  await forgetInput(driver)
  await startFramesUntil(driver, condition, ...args)
  await drive(async () => (await conditionMetAt(driver)) !== null)
  const end = await waitFor(what, stepTimeoutMs, () => conditionMetAt(driver))
  const start = await firstInput(driver)
  const frames = await stopFrames(driver, start, end)
  return { ms: end - start, longestFrameGapMs: frames.longestGapMs }
}

// The first line clicked, then ↓ pressed at a held key's pace until the last line is current.
async function keyboardPass(driver, lines) {
  await scrollTableToTop(driver)
  await clickElement(driver, { css: '.traces-table tr.table-entry[aria-rowindex="2"] td.cell-file' })
  await waitFor('the first line current', stepTimeoutMs, () =>
    driver.executeScript('return document.querySelector(".traces-table tr.table-entry[aria-rowindex=\\"2\\"]")?.getAttribute("aria-current") === "true"'),
  )
  return timedPass(driver, 'the last line current', 'lastLineCurrent', [lines], async (met) => {
    for (let pressed = 0; pressed < lines - 1 && !(await met()); pressed += keysPerPerform) {
      const actions = driver.actions({ async: true })
      for (let key = 0; key < Math.min(keysPerPerform, lines - 1 - pressed); key++) {
        actions.keyDown(arrowDown).keyUp(arrowDown).pause(keyRepeatMs)
      }
      await actions.perform()
    }
  })
}

// The wheel turned over the table, from its top, until its last line is in view at its end.
async function wheelPass(driver, display, lines) {
  await scrollTableToTop(driver)
  await pointAt(driver, display, '.traces-table .table-scroll')
  return timedPass(driver, 'the table scrolled to its end', 'scrolledToEnd', [lines], async (met) => {
    const deadline = Date.now() + stepTimeoutMs
    while (!(await met()) && Date.now() < deadline) turnWheelDown(display, notchesPerTurn, wheelNotchMs)
  })
}

// Each column's title clicked in turn → the first frame showing the new order.
async function sortEachColumn(driver) {
  await scrollTableToTop(driver)
  const sorts = []
  for (const column of await sortableColumns(driver)) {
    const before = await sortOf(driver, column)
    const keysBefore = (await topKeys(driver)).join('\n')
    const title = { css: `.traces-table th.head-${column} button` }
    const { click, met, frames } = await clickUntil(driver, title, `the lines sorted by ${column}`, stepTimeoutMs, ['sortChanged', column, before])
    const reordered = (await topKeys(driver)).join('\n') !== keysBefore
    sorts.push({ column, sort: await sortOf(driver, column), ms: met - click.at, longestFrameGapMs: frames.longestGapMs, reordered })
  }
  return sorts
}

async function dismissNotice(driver) {
  await clickElement(driver, { xpath: '//div[contains(@class,"batch-notice")]//button[normalize-space()="Dismiss"]' })
}

// "Export all" in every format → all four files complete: the saved notice shown, or the last
// file's last write if later.
async function batchExportAll(driver, folder) {
  await setFormats(driver, formats)
  const exportAll = await driver.findElement({ css: '.batch-export-all' })
  const lines = Number(/\((\d+)\)/.exec(await exportAll.getText())[1])
  const stem = join(folder, 'Cable')
  await answerNextSaveDialog(driver, `${stem}.pdf`)
  const { click, met, frames } = await clickUntil(driver, { css: '.batch-export-all' }, 'the batch notice', batchTimeoutMs, ['shown', '.batch-notice'])
  const saved = await driver.executeScript('return document.querySelector(".batch-notice").classList.contains("saved-notice")')
  if (!saved) throw new Error(`the batch was not saved: ${await driver.findElement({ css: '.batch-notice' }).getText()}`)
  const files = batchFiles(stem).map((path) => statSync(path))
  const lastWriteMs = Math.max(...files.map((file) => file.mtimeMs)) - click.epoch
  await dismissNotice(driver)
  return {
    lines,
    completeMs: Math.max(met - click.at, lastWriteMs),
    longestFrameGapMs: frames.longestGapMs,
    pdfBytes: files[0].size,
    bytes: files.map((file) => file.size),
  }
}

// Another "Export all", its Cancel clicked once some pages are drawn → the progress bar gone;
// nothing may be left in its destination's folder.
async function cancelledBatch(driver, folder) {
  const destination = join(folder, 'cancelled')
  mkdirSync(destination)
  await answerNextSaveDialog(driver, join(destination, 'Cable.pdf'))
  await clickElement(driver, { css: '.batch-export-all' })
  const progress = await waitFor(`${cancelAfterPages} pages drawn`, batchTimeoutMs, () =>
    driver.executeScript(
      `const text = document.querySelector('.batch-progress-text')?.textContent ?? ''
       const drawn = /pages: (\\d+) of/i.exec(text)
       return drawn !== null && Number(drawn[1]) >= arguments[0] ? text : null`,
      cancelAfterPages,
    ),
  )
  const { click, met, frames } = await clickUntil(driver, { css: '.batch-cancel' }, 'the progress bar gone', stepTimeoutMs, ['gone', '.batch-progress'])
  const cancelled = await driver.executeScript('return document.querySelector(".batch-notice")?.classList.contains("batch-cancelled") ?? false')
  if (cancelled) await dismissNotice(driver)
  // Anything still being written would show within this time.
  await sleep(1_000)
  return { at: progress, ms: met - click.at, longestFrameGapMs: frames.longestGapMs, cancelled, written: readdirSync(destination) }
}

// The largest trace, the first of that size as listed.
function largestTrace(paths) {
  const sizes = paths.map((path) => statSync(path).size)
  return paths[sizes.indexOf(Math.max(...sizes))]
}

/** One whole run over the cable set `{ folder, paths }` of `lines` pairs; resolves to its figures. */
export async function runCableSession(cableSet, lines, log) {
  const app = await startApp()
  const { driver, display } = app
  const outputFolder = tempDir('traceloom-bench-cable-out-')
  try {
    await installPageProbe(driver)
    await installTableProbe(driver)
    const memoryBefore = await settledMemory(display)
    log(`memory before opening: RSS ${memoryBefore.rssMb.toFixed(0)} MiB, native ${memoryBefore.nativeRssMb.toFixed(0)} MiB`)

    const open = await openFolder(driver, cableSet.folder, lines, log)
    log(`${lines} lines listed and analysed in ${open.completeMs.toFixed(0)} ms${open.checkedLate ? ' (found by scrolling)' : ''}, longest frame gap ${open.longestFrameGapMs.toFixed(0)} ms`)
    const memoryOpen = await settledMemory(display)
    log(`memory after opening: RSS ${memoryOpen.rssMb.toFixed(0)} MiB, PSS ${memoryOpen.pssMb.toFixed(0)} MiB, native ${memoryOpen.nativeRssMb.toFixed(0)} MiB`)

    const keyboard = await keyboardPass(driver, lines)
    log(`↓ through every line: ${keyboard.ms.toFixed(0)} ms, longest frame gap ${keyboard.longestFrameGapMs.toFixed(0)} ms`)
    const wheel = await wheelPass(driver, display, lines)
    log(`wheel to the end: ${wheel.ms.toFixed(0)} ms, longest frame gap ${wheel.longestFrameGapMs.toFixed(0)} ms`)
    const sorts = await sortEachColumn(driver)
    for (const sort of sorts) log(`sort by ${sort.column} (${sort.sort}): ${sort.ms.toFixed(0)} ms${sort.reordered ? '' : ', the first lines unmoved'}`)

    const batch = await batchExportAll(driver, outputFolder)
    log(`batch of ${batch.lines} lines: ${batch.completeMs.toFixed(0)} ms, longest frame gap ${batch.longestFrameGapMs.toFixed(0)} ms, PDF ${(batch.pdfBytes / 1e6).toFixed(1)} MB`)
    const cancel = await cancelledBatch(driver, outputFolder)
    log(`cancelled at "${cancel.at}": progress gone in ${cancel.ms.toFixed(0)} ms, ${cancel.written.length} files left`)

    await clickElement(driver, { css: 'button.show-trace' })
    await clickToChart(driver, largestTrace(cableSet.paths))
    // What the batches left, apart from what the exports will.
    const memoryShown = await settledMemory(display)
    log(`memory with the largest trace shown: RSS ${memoryShown.rssMb.toFixed(0)} MiB`)
    const { exports, firstExport, lastExport } = await exportRepeatedly(driver, display, outputFolder, cableExportCount, log)

    const memory = { before: memoryBefore, open: memoryOpen, beforeExports: memoryShown, firstExport, lastExport }
    return { open, keyboard, wheel, sorts, batch, cancel, exports, memory }
  } finally {
    await app.quit()
    rmSync(outputFolder, { recursive: true, force: true })
  }
}
