// Batch export from the traces table in the real window: the corpus opened, the table sorted,
// every line exported through one save dialog as a PDF (a cover, then a page per line), the two
// CSVs and a workbook, all in the table's order; the ticked lines alone; the lines a filter
// leaves; and a batch
// cancelled while its pages are drawn, which leaves the files of the first exactly as they were
// and nothing else behind.
import assert from 'node:assert/strict'
import { createHash } from 'node:crypto'
import { readdirSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import ExcelJS from 'exceljs'
import { By } from 'selenium-webdriver'
import { dismissNotice, pdfPages, pdfPageText, runBatch, setFormats } from './batchSteps.mjs'
import { copyCorpusFile, startApp, tempDir } from './harness.mjs'
import { decodableCorpusNames, openThroughDialog, press, revisionOneCorpusNames, showTable } from './tableSteps.mjs'

const waitMs = 60_000
// The whole corpus; its two revision-1 files fail to open and have no line in the table.
const corpusNames = [...decodableCorpusNames, ...revisionOneCorpusNames]
const openedCount = decodableCorpusNames.length

// A CSV's lines split into fields; quoted fields may hold commas and doubled quotes.
function csvRows(path) {
  const text = readFileSync(path, 'utf8')
  assert.ok(text.endsWith('\n'), `${path} ends its last line`)
  return text
    .slice(0, -1)
    .split('\n')
    .map((line) => [...line.matchAll(/("(?:[^"]|"")*"|[^,]*)(?:,|$)/g)].slice(0, -1).map(([, field]) => (field.startsWith('"') ? field.slice(1, -1).replaceAll('""', '"') : field)))
}

function digest(path) {
  return createHash('sha256').update(readFileSync(path)).digest('hex')
}

// What the table shows, line by line: the file cell and the result cell, in order.
async function tableLines(driver) {
  return driver.executeScript(
    `return [...document.querySelectorAll('tr.table-entry')].map((line) => ({
       file: line.querySelector('td.cell-file .entry-name').title,
       result: line.querySelector('td.cell-result').textContent.trim(),
     }))`,
  )
}

describe('batch export from the traces table', () => {
  const traces = tempDir('traceloom-batch-traces-')
  const out = tempDir('traceloom-batch-out-')
  const stem = join(out, 'Cable 7')
  const paths = corpusNames.map((name) => copyCorpusFile(name, traces))
  const files = { pdf: `${stem}.pdf`, summary: `${stem}-summary.csv`, events: `${stem}-events.csv`, xlsx: `${stem}.xlsx` }
  let app
  let driver
  let lines

  before(async () => {
    app = await startApp()
    driver = app.driver
    await openThroughDialog(driver, paths, waitMs)
    await showTable(driver)
    await driver.wait(async () => (await driver.findElements(By.css('tr.table-entry'))).length > 0, waitMs, 'the table lines')
    // Longest fibre first: the batch keeps the table's order.
    const lengthTitle = await driver.findElement(By.css('th.head-length button'))
    await press(driver, lengthTitle)
    await press(driver, lengthTitle)
    await driver.wait(() => driver.executeScript('return document.querySelector("th.head-length").getAttribute("aria-sort") === "descending"'), waitMs)
    lines = await tableLines(driver)
    const traceCount = lines.reduce((sum, line) => sum + line.file.split(' + ').length, 0)
    assert.equal(traceCount, openedCount, `the table's lines: ${JSON.stringify(lines)}`)
  })
  after(() => app?.quit())

  test('exports every line through one dialog: the PDF, both CSVs and the workbook, in the table order', async () => {
    await setFormats(driver, ['pdf', 'csv', 'xlsx'])
    // The PDF and the workbook are made in workers; the page says so when it has to make one itself.
    await driver.executeScript(
      `window.__warnings = []
       const warn = console.warn
       console.warn = (...parts) => { window.__warnings.push(parts.map(String).join(' ')); warn(...parts) }`,
    )
    const notice = await runBatch(driver, '.batch-export-all', join(out, 'Cable 7.pdf'))
    assert.equal(notice.kind, 'saved', notice.text)
    assert.deepEqual(await driver.executeScript('return window.__warnings'), [])
    assert.deepEqual(notice.paths, [files.pdf, files.summary, files.events, files.xlsx])
    assert.deepEqual(readdirSync(out).sort(), ['Cable 7-events.csv', 'Cable 7-summary.csv', 'Cable 7.pdf', 'Cable 7.xlsx'])

    assert.equal(pdfPages(files.pdf), 1 + lines.length)
    const cover = pdfPageText(files.pdf, 1)
    assert.match(cover, /Cable report/)
    const firstTrace = lines[0].file.split(' + ')[0]
    assert.ok(pdfPageText(files.pdf, 2).includes(firstTrace), `page 2 is the report of ${firstTrace}`)

    const summary = csvRows(files.summary)
    assert.deepEqual(summary[0].slice(0, 2), ['File', 'Fiber ID'])
    const result = summary[0].indexOf('Result')
    assert.deepEqual(
      summary.slice(1).map((row) => [row[0], row[result] || '—']),
      lines.map((line) => [line.file, line.result]),
    )

    const events = csvRows(files.events)
    assert.deepEqual(events[0], ['File', 'Event#', 'Distance (m)', 'Type', 'Loss (dB)', 'Reflectance (dB)', 'Slope (dB/km)'])
    const eventFiles = [...new Set(events.slice(1).map((row) => row[0]))]
    assert.deepEqual(eventFiles, lines.flatMap((line) => line.file.split(' + ')))

    const workbook = new ExcelJS.Workbook()
    await workbook.xlsx.readFile(files.xlsx)
    assert.deepEqual(workbook.worksheets.map((sheet) => sheet.name), ['Summary', 'Events', 'Limits'])
    const sheet = workbook.getWorksheet('Summary')
    assert.equal(sheet.rowCount, 1 + lines.length)
    for (const [index, line] of lines.entries()) {
      const row = sheet.getRow(index + 2)
      assert.equal(row.getCell(1).value, line.file)
      const verdict = row.getCell(result + 1)
      assert.equal(verdict.value ?? '—', line.result)
      if (verdict.value != null) {
        assert.equal(verdict.fill.fgColor.argb, verdict.value === 'pass' ? 'FFC6EFCE' : 'FFFFC7CE', `${line.file}'s verdict colour`)
      }
    }
    assert.equal(workbook.getWorksheet('Events').rowCount, events.length)
    await dismissNotice(driver)
  })

  test('exports the ticked lines alone', async () => {
    const ticks = await driver.findElements(By.css('tr.table-entry .entry-tick'))
    await press(driver, ticks[1])
    await press(driver, ticks[2])
    await driver.wait(async () => (await driver.findElement(By.css('.batch-export-selected')).getText()) === 'Export selected (2)', waitMs)
    await setFormats(driver, ['pdf'])
    const notice = await runBatch(driver, '.batch-export-selected', join(out, 'Ticked.pdf'))
    assert.equal(notice.kind, 'saved', notice.text)
    assert.deepEqual(notice.paths, [join(out, 'Ticked.pdf')])
    assert.equal(pdfPages(join(out, 'Ticked.pdf')), 3)
    assert.ok(pdfPageText(join(out, 'Ticked.pdf'), 2).includes(lines[1].file.split(' + ')[0]))
    await dismissNotice(driver)
  })

  test('exports all that the filter leaves, not the hidden lines', async () => {
    const filter = await driver.findElement(By.css('.table-filter'))
    await filter.sendKeys('JDSU')
    await driver.wait(async () => (await driver.findElement(By.css('.batch-export-all')).getText()) === 'Export all (2)', waitMs)
    await setFormats(driver, ['csv'])
    const notice = await runBatch(driver, '.batch-export-all', join(out, 'Filtered.pdf'))
    assert.equal(notice.kind, 'saved', notice.text)
    assert.deepEqual(notice.paths, [join(out, 'Filtered-summary.csv'), join(out, 'Filtered-events.csv')])
    const shown = (await tableLines(driver)).map((line) => line.file)
    assert.deepEqual(csvRows(join(out, 'Filtered-summary.csv')).slice(1).map((row) => row[0]), shown)
    assert.ok(shown.every((file) => file.startsWith('JDSU')), shown.join(', '))
    await driver.executeScript('const input = arguments[0]; input.value = ""; input.dispatchEvent(new Event("input"))', filter)
    await driver.wait(async () => (await driver.findElements(By.css('tr.table-entry'))).length === lines.length, waitMs)
    await dismissNotice(driver)
  })

  test('a batch cancelled while its pages are drawn leaves the earlier files as they were and nothing else', async () => {
    const before = Object.fromEntries(Object.values(files).map((path) => [path, digest(path)]))
    const listed = readdirSync(out).sort()
    await setFormats(driver, ['pdf', 'csv', 'xlsx'])
    // Presses Cancel the moment the first page has been drawn, and keeps what the progress said.
    await driver.executeScript(
      `window.__cancelledAt = null
       const watch = new MutationObserver(() => {
         const progress = document.querySelector('.batch-progress-text')?.textContent ?? ''
         const drawn = /^Drawing pages: (\\d+) of (\\d+)$/.exec(progress)
         if (drawn && Number(drawn[1]) >= 1) {
           watch.disconnect()
           window.__cancelledAt = progress
           document.querySelector('.batch-cancel').click()
         }
       })
       watch.observe(document.body, { subtree: true, childList: true, characterData: true })`,
    )
    const notice = await runBatch(driver, '.batch-export-all', join(out, 'Cable 7.pdf'))
    assert.equal(notice.kind, 'cancelled', notice.text)
    const cancelledAt = await driver.executeScript('return window.__cancelledAt')
    const [, drawn, total] = /(\d+) of (\d+)/.exec(cancelledAt).map(Number)
    assert.ok(drawn < total, `cancelled at "${cancelledAt}"`)
    assert.deepEqual(readdirSync(out).sort(), listed)
    for (const [path, hash] of Object.entries(before)) assert.equal(digest(path), hash, `${path} unchanged`)
  })
})
