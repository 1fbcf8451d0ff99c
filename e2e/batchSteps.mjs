// Steps the batch export's end-to-end tests share: reading a PDF's page count and a page's
// text, choosing the formats, running a batch through its one save dialog, and dismissing its
// notice.
import { execFileSync } from 'node:child_process'
import { By } from 'selenium-webdriver'
import { answerNextSaveDialog } from './harness.mjs'
import { press } from './tableSteps.mjs'

export function pdfPages(path) {
  return Number(/^Pages:\s+(\d+)/m.exec(execFileSync('pdfinfo', [path], { encoding: 'utf8' }))[1])
}

/** One page's text as pdftotext lays it out, ligatures spelled out. */
export function pdfPageText(path, page) {
  return execFileSync('pdftotext', ['-f', String(page), '-l', String(page), '-layout', path, '-'], { encoding: 'utf8' }).normalize('NFKC')
}

/** Ticks exactly the given formats of the batch: 'pdf', 'csv', 'xlsx'. */
export async function setFormats(driver, formats) {
  for (const format of ['pdf', 'csv', 'xlsx']) {
    const box = await driver.findElement(By.css(`.batch-format-${format}`))
    if ((await box.isSelected()) !== formats.includes(format)) await press(driver, box)
  }
}

/** Answers the one save dialog, starts the batch and waits for its notice; returns the notice. */
export async function runBatch(driver, button, destination, waitMs = 60_000) {
  await answerNextSaveDialog(driver, destination)
  await press(driver, await driver.findElement(By.css(button)))
  await driver.wait(() => driver.executeScript('return !!document.querySelector(".batch-notice")'), waitMs, 'the batch notice')
  return driver.executeScript(
    `const notice = document.querySelector('.batch-notice')
     return { kind: notice.classList.contains('saved-notice') ? 'saved' : notice.classList.contains('batch-cancelled') ? 'cancelled' : 'failed',
              text: notice.textContent, paths: [...notice.querySelectorAll('.saved-path')].map((path) => path.dataset.path ?? path.textContent) }`,
  )
}

export async function dismissNotice(driver) {
  await press(driver, await driver.findElement(By.xpath('//div[contains(@class,"batch-notice")]//button[normalize-space()="Dismiss"]')))
}
