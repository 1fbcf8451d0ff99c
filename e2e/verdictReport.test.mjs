// The verdict on paper in the real window: two fibres of the cable sample judged with 1,000 m
// cords and a tight splice limit; the printed report of a trace carries its verdict line, the
// cords, the limits and the judge's reasons, and the batch PDF's page of that trace and its cover
// say the same.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { By } from 'selenium-webdriver'
import { pdfPages, pdfPageText, runBatch, setFormats } from './batchSteps.mjs'
import { copyCorpusFile, invoke, printToPdf, startApp, tempDir } from './harness.mjs'
import { openThroughDialog, showTable } from './tableSteps.mjs'

const waitMs = 60_000
const spliceLimitDb = 0.02

// A text with its line breaks and runs of blanks as single spaces, so that a wrapped line reads whole.
function flat(text) {
  return text.normalize('NFKC').replace(/\s+/g, ' ')
}

describe('the verdict on the report and the batch pages', () => {
  const traces = tempDir('traceloom-verdict-traces-')
  const out = tempDir('traceloom-verdict-out-')
  // A fibre shot from both ends, and one shot from one end only.
  const [pairA, pairB, single] = ['ELMMIL0001_1550.sor', 'MILELM0001_1550.sor', 'ELMMIL0002_1550.sor'].map((name) =>
    copyCorpusFile(join('cable', name), traces),
  )
  let app
  let driver
  /** The native judge's row for the single trace, judged as the page judges it. */
  let judged

  before(async () => {
    app = await startApp()
    driver = app.driver
    await openThroughDialog(driver, [pairA, pairB, single], waitMs)
    await driver.executeScript(
      `const settings = window.__traceloom.viewSettings
       settings.setLaunchCord(1000)
       settings.setReceiveCord(1000)
       settings.setLimit('maxNonReflectiveLossDb', arguments[0])`,
      spliceLimitDb,
    )
    ;[judged] = await invoke(driver, 'get_trace_table', {
      paths: [single],
      launch_cord_m: 1000,
      receive_cord_m: 1000,
      max_non_reflective_loss_db: spliceLimitDb,
      max_reflective_loss_db: 0.75,
      max_reflectance_db: -35,
      max_link_loss_db: null,
      max_attenuation_db_per_km: null,
    })
    assert.equal(judged.verdict, 'fail', JSON.stringify(judged))
    // Nothing fails on a cord or the fibre end: every event reason lies inside the link.
    for (const reason of judged.reasons.filter((each) => each.event != null)) {
      assert.ok(reason.distance_m > judged.link_start_m && reason.distance_m < judged.link_end_m, reason.text)
      assert.notEqual(reason.event, judged.fibre_end_event, reason.text)
    }
  })
  after(() => app?.quit())

  test('the printed report carries the verdict line, the cords, the limits and the reasons', async () => {
    await driver.executeScript('window.__traceloom.store.setCurrentFile(arguments[0])', single)
    await driver.wait(
      () => driver.executeScript('return document.querySelector(".report-verdict-line")?.textContent.includes("FAIL") ?? false'),
      waitMs,
      'the report verdict',
    )
    const destination = join(out, 'report.pdf')
    await printToPdf(driver, destination)
    const text = flat(execFileSync('pdftotext', [destination, '-'], { encoding: 'utf8' }))
    for (const shown of [
      'Result: FAIL — limits: custom',
      'Launch cord 1,000 m · Receive cord 1,000 m',
      `Splice loss ≤ ${spliceLimitDb.toFixed(2)} dB`,
      ...judged.reasons.map((reason) => reason.text),
    ]) {
      assert.ok(text.includes(shown), `printed: ${shown}`)
    }
  })

  test("the batch cover states the cords and limits, and the trace's page says what the report says", async () => {
    await showTable(driver)
    // Each trace has its line, or the pair's line stands for two.
    const lineCount = () => driver.executeScript(
      `const lines = [...document.querySelectorAll('tr.table-entry td.cell-file .entry-name')].map((name) => name.title)
       return lines.reduce((sum, file) => sum + file.split(' + ').length, 0) === 3 ? lines.length : 0`,
    )
    await driver.wait(lineCount, waitMs, 'the lines of the three traces')
    const lines = await lineCount()
    await setFormats(driver, ['pdf'])
    const destination = join(out, 'batch.pdf')
    const notice = await runBatch(driver, '.batch-export-all', destination, waitMs)
    assert.equal(notice.kind, 'saved', notice.text)
    // Each line starts a page of its own; a pair's many events may run onto a continued page.
    const pages = Array.from({ length: pdfPages(destination) - 1 }, (_, index) => flat(pdfPageText(destination, index + 2)))
    assert.equal(pages.filter((text) => text.startsWith('OTDR Trace Report')).length, lines)

    const cover = flat(pdfPageText(destination, 1))
    assert.ok(cover.includes(`custom: Splice loss <= ${spliceLimitDb.toFixed(2)} dB`), cover)
    assert.ok(cover.includes('Launch cord 1,000 m · Receive cord 1,000 m'), cover)
    assert.match(cover, /\d+ passed, [1-9]\d* failed/)

    const page = pages.find((text) => text.includes('ELMMIL0002_1550.sor'))
    assert.ok(page, 'a page of the single trace')
    for (const shown of ['Result FAIL — limits: custom', 'Launch cord 1,000 m · Receive cord 1,000 m', ...judged.reasons.map((reason) => reason.text)]) {
      assert.ok(page.includes(shown), `batch page: ${shown}`)
    }
  })
})
