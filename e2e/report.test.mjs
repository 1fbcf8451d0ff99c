// The report and its exports in the real window: the PNG (the report's US Letter pages one under
// the other, 1632 px wide, on white, with the chart), the PDF of the same pages in vector text,
// both drawn in a worker or on the page when no worker can run, the CSV's exact bytes, the saved
// notice, a failed write shown as an error, a cancelled dialog, and printing, which shows the
// report with its chart image (without the chart's controls) instead of the screen view.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { existsSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { inflateSync } from 'node:zlib'
import { after, before, describe, test } from 'node:test'
import { By } from 'selenium-webdriver'
import { answerNextOpenDialog, answerNextSaveDialog, corpusFile, printToPdf, startApp, tempDir } from './harness.mjs'

const waitMs = 20_000
// A US Letter page at 1632 px across.
const pagePx = 2112

// Decodes an 8-bit RGB or RGBA PNG without interlacing into rows of pixels.
function decodePng(bytes) {
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG')
  let offset = 8
  let header
  const data = []
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset)
    const type = bytes.subarray(offset + 4, offset + 8).toString('latin1')
    const body = bytes.subarray(offset + 8, offset + 8 + length)
    if (type === 'IHDR') {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colourType: body[9], interlace: body[12] }
    } else if (type === 'IDAT') {
      data.push(body)
    }
    offset += 12 + length
  }
  assert.equal(header.depth, 8)
  assert.equal(header.interlace, 0)
  const channels = { 2: 3, 6: 4 }[header.colourType]
  assert.ok(channels, `colour type ${header.colourType}`)
  const raw = inflateSync(Buffer.concat(data))
  const stride = header.width * channels
  const pixels = Buffer.alloc(stride * header.height)
  for (let y = 0; y < header.height; y++) {
    const filter = raw[y * (stride + 1)]
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1))
    const out = pixels.subarray(y * stride, (y + 1) * stride)
    const up = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride)
    for (let x = 0; x < stride; x++) {
      const left = x >= channels ? out[x - channels] : 0
      const upLeft = x >= channels ? up[x - channels] : 0
      let predictor = 0
      if (filter === 1) predictor = left
      else if (filter === 2) predictor = up[x]
      else if (filter === 3) predictor = (left + up[x]) >> 1
      else if (filter === 4) {
        const p = left + up[x] - upLeft
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up[x]), Math.abs(p - upLeft)]
        predictor = pa <= pb && pa <= pc ? left : pb <= pc ? up[x] : upLeft
      }
      out[x] = (line[x] + predictor) & 0xff
    }
  }
  const pixel = (x, y) => [...pixels.subarray(y * stride + x * channels, y * stride + x * channels + 3)]
  return { ...header, pixel }
}

// Pixels of a clear colour (not white, grey or black): the chart's traces and event lines; the
// report's own text and rules are black or grey and its row tint is pale.
function colouredPixels(image) {
  let count = 0
  for (let y = 0; y < image.height; y += 2) {
    for (let x = 0; x < image.width; x += 2) {
      const [r, g, b] = image.pixel(x, y)
      if (Math.max(r, g, b) - Math.min(r, g, b) > 80) count++
    }
  }
  return count
}

function pdfInfo(path) {
  const text = execFileSync('pdfinfo', [path], { encoding: 'utf8' })
  return { pages: Number(/^Pages:\s+(\d+)/m.exec(text)[1]), pageSize: /^Page size:\s+(.*)$/m.exec(text)[1] }
}

// The PDF's text with typographic ligatures ("ﬂ") spelled out, so that words can be looked for.
function pdfText(path) {
  return execFileSync('pdftotext', ['-layout', path, '-'], { encoding: 'utf8' }).normalize('NFKC')
}

async function waitUntil(driver, script, message, ...args) {
  await driver.wait(() => driver.executeScript(script, ...args), waitMs, message)
}

async function savedNoticePath(driver) {
  return driver.executeScript('return document.querySelector(".saved-notice .saved-path")?.textContent ?? null')
}

// The failure notice as shown: its look, the path it names and the writer's text; null when absent.
async function failureNotice(driver) {
  return driver.executeScript(
    `const notice = document.querySelector(".export-failed")
     return notice && { danger: notice.classList.contains("alert-danger"), path: notice.querySelector(".saved-path").textContent, error: notice.querySelector(".export-error").textContent }`,
  )
}

// Every non-white pixel of the image inside the rectangle [x0, x1) × [y0, y1).
function inkIn(image, [x0, y0, x1, y1]) {
  let count = 0
  for (let y = Math.max(0, y0); y < Math.min(image.height, y1); y++) {
    for (let x = Math.max(0, x0); x < Math.min(image.width, x1); x++) {
      if (image.pixel(x, y).some((channel) => channel !== 255)) count++
    }
  }
  return count
}

// Coloured pixels of every page of a PDF, rendered at 50 dpi.
function colouredPixelsOfPdf(path) {
  const dir = tempDir('traceloom-pages-')
  execFileSync('pdftoppm', ['-png', '-r', '50', path, join(dir, 'page')])
  return readdirSync(dir).reduce((sum, page) => sum + colouredPixels(decodePng(readFileSync(join(dir, page)))), 0)
}

// Answers the save dialog with `destination` and presses the export button; resolves once the
// export has run to its end (the buttons are enabled again).
async function exportTo(driver, kind, destination) {
  await answerNextSaveDialog(driver, destination)
  const button = await driver.findElement(By.css(`.export-buttons .export-${kind}`))
  await driver.executeScript('arguments[0].scrollIntoView({ block: "center", behavior: "instant" })', button)
  await button.click()
  await waitUntil(driver, 'return !arguments[0].disabled', `the ${kind} export to end`, button)
}

describe('report and exports', () => {
  // Five events before the last; event 4 (a -72.48 dB reflection) is hidden by the default threshold.
  const trace = corpusFile('JDSU_MTS6000_1550_G.sor')
  const out = tempDir('traceloom-report-')
  let app
  let driver
  let pngHeight

  before(async () => {
    app = await startApp()
    driver = app.driver
    await answerNextOpenDialog(driver, [trace])
    await driver.findElement(By.xpath('//button[normalize-space()="Open"]')).click()
    const row = await driver.wait(async () => (await driver.findElements(By.css('td.file-cell')))[0], waitMs, 'the file row')
    await row.click()
    await waitUntil(driver, 'return !!document.querySelector(".report-page") && !!document.querySelector(".chart-wrap canvas")', 'the report and the chart')
    // Let the chart draw its first frame before its image is taken.
    await driver.sleep(1000)
  })
  after(() => app?.quit())

  test('the report stays hidden on screen', async () => {
    const display = await driver.executeScript('return getComputedStyle(document.querySelector(".report-page")).display')
    assert.equal(display, 'none')
  })

  // The page's Worker for a picture export: the web view's own, one refused at the start, or one
  // pointed at a script that is not there. Each run records the worker the page started and how
  // it ended (the keys of its reply, "error", or "none"); the picture must come out the same
  // whichever way it was drawn.
  const ownWorker = 'class extends window.__pageWorker {}'
  const refusedWorker = 'class { constructor() { throw new DOMException("refused", "SecurityError") } }'
  const missingWorker = 'class extends window.__pageWorker { constructor(url, options) { super(new URL("/assets/missing-worker.js", url), options) } }'
  const pictureCases = [
    { kind: 'png', name: 'drawn in a worker from the app scheme', file: 'Span-report.png', worker: ownWorker, outcome: 'base64' },
    { kind: 'png', name: 'drawn on the page when no worker may start', file: 'Span-report-refused.png', worker: refusedWorker, outcome: 'none' },
    { kind: 'pdf', name: 'drawn in a worker from the app scheme', file: 'Span-report.pdf', worker: ownWorker, outcome: 'base64' },
    { kind: 'pdf', name: 'drawn on the page when no worker may start', file: 'Span-report-refused.pdf', worker: refusedWorker, outcome: 'none' },
    { kind: 'pdf', name: 'drawn on the page when the worker script cannot load', file: 'Span-report-missing.pdf', worker: missingWorker, outcome: 'error' },
  ]

  // Exports through the replaced Worker; the workers the page started.
  async function exportWithWorker(kind, destination, worker) {
    await driver.executeScript(`
      window.__pageWorker ??= window.Worker
      window.__workers = []
      const Replaced = ${worker}
      window.Worker = class extends Replaced {
        constructor(url, options) {
          const seen = { url: String(url), type: options?.type, outcome: 'none' }
          window.__workers.push(seen)
          super(url, options)
          this.addEventListener('message', (event) => { seen.outcome = Object.keys(event.data).join() })
          this.addEventListener('error', () => { seen.outcome = 'error' })
        }
      }`)
    try {
      await exportTo(driver, kind, destination)
    } finally {
      await driver.executeScript('window.Worker = window.__pageWorker')
    }
    return driver.executeScript('return window.__workers')
  }

  for (const { kind, name, file, worker, outcome } of pictureCases) {
    test(`${kind.toUpperCase()}: the report's pages, ${name}`, async () => {
      const destination = join(out, file)
      const workers = await exportWithWorker(kind, destination, worker)
      assert.equal(await savedNoticePath(driver), destination)
      assert.equal(workers.length, 1, JSON.stringify(workers))
      assert.match(workers[0].url, /^traceloom:\/\/localhost\/assets\/reportPictureWorker-[\w-]+\.js$/)
      assert.equal(workers[0].type, 'module')
      assert.equal(workers[0].outcome, outcome)
      if (kind === 'png') checkPng(destination)
      else checkPdf(destination)
      // The report page of the window is left as it was: hidden, unstyled, its chart slot empty.
      const report = await driver.executeScript(
        'const report = document.querySelector(".report-page"); return [report.getAttribute("style") ?? "", report.querySelector(".chart-print-mount").childElementCount, getComputedStyle(report).display]',
      )
      assert.deepEqual(report, ['', 0, 'none'])
    })
  }

  // A whole number of pages at the sharpness of the page's 816 px at twice their size, on white,
  // with the chart's trace in colour.
  function checkPng(destination) {
    const image = decodePng(readFileSync(destination))
    assert.equal(image.width, 1632)
    assert.equal(image.height % pagePx, 0, `height ${image.height}`)
    pngHeight ??= image.height
    assert.equal(image.height, pngHeight, 'the same picture whichever way it was drawn')
    for (const [x, y] of [[0, 0], [image.width - 1, 0], [0, image.height - 1], [image.width - 1, image.height - 1]]) {
      assert.deepEqual(image.pixel(x, y), [255, 255, 255], `pixel ${x},${y}`)
    }
    // The title's ink in the first page's top left corner.
    assert.ok(inkIn(image, [100, 100, 600, 160]) > 500, 'the title')
    assert.ok(colouredPixels(image) > 300, `coloured pixels ${colouredPixels(image)}`)
  }

  // The same pages as the PNG, in text a reader can find, with the chart's trace in colour, and
  // no picture of the report inside.
  function checkPdf(destination) {
    const info = pdfInfo(destination)
    assert.match(info.pageSize, /^612 x 792 pts/)
    assert.equal(info.pages, pngHeight / pagePx)
    assert.ok(statSync(destination).size < 200_000, `PDF size ${statSync(destination).size}`)
    const text = pdfText(destination)
    for (const shown of ['OTDR Trace Report', 'JDSU_MTS6000_1550_G.sor', 'Test Setup', 'Summary', 'Link Events', 'Found event - reflective', `Page 1 of ${info.pages}`]) {
      assert.ok(text.includes(shown), `in the PDF: ${shown}`)
    }
    const images = execFileSync('pdfimages', ['-list', destination], { encoding: 'utf8' }).split('\n').slice(2).filter((line) => line.trim() !== '')
    assert.deepEqual(images, [])
    assert.ok(colouredPixelsOfPdf(destination) > 100, `coloured pixels ${colouredPixelsOfPdf(destination)}`)
  }

  test('CSV: the shown events and the last one, exactly', async () => {
    // The splices' reflectances are stored as 0: not measured, so their cells are empty.
    const destination = join(out, 'Span-report.csv')
    await exportTo(driver, 'csv', destination)
    assert.equal(await savedNoticePath(driver), destination)
    assert.equal(
      readFileSync(destination, 'latin1'),
      'Event#,Distance (m),Type,Loss (dB),Reflectance (dB),Slope (dB/km)\n' +
        '1,1010.881,Found event - non-reflective,0.801,,0.000\n' +
        '2,1099.593,Found event - non-reflective,0.517,,0.073\n' +
        '3,1165.331,Found event - non-reflective,0.467,,0.327\n' +
        '5,1311.469,Found event - reflective,0.228,-52.53,0.261\n' +
        '6,2317.878,Found event - reflective,0.000,-54.43,\n',
    )
  })

  test('"Reveal in Finder" keeps the notice; "Dismiss" removes it', async () => {
    const before = await savedNoticePath(driver)
    await driver.findElement(By.xpath('//button[normalize-space()="Reveal in Finder"]')).click()
    await driver.sleep(300)
    assert.equal(await savedNoticePath(driver), before)
    await driver.findElement(By.xpath('//button[normalize-space()="Dismiss"]')).click()
    await waitUntil(driver, 'return !document.querySelector(".saved-notice")', 'the notice to go')
  })

  // A file that was not written must never look saved: the notice shows the writer's error
  // instead of the earlier export's path.
  const failures = [
    { name: 'into a missing folder', kind: 'csv', folder: join(out, 'missing'), error: /^Failed to create file: No such file or directory \(os error 2\)$/ },
    { name: 'below a regular file', kind: 'png', folder: join(out, 'Span-report.csv'), error: /^Failed to create file: Not a directory \(os error 20\)$/ },
  ]

  for (const { name, kind, folder, error } of failures) {
    test(`a failed ${kind.toUpperCase()} export ${name} shows the error in the notice's place`, async () => {
      await exportTo(driver, 'csv', join(out, 'Span-report.csv'))
      assert.equal(await savedNoticePath(driver), join(out, 'Span-report.csv'))
      const destination = join(folder, `Span-report.${kind}`)
      await exportTo(driver, kind, destination)
      assert.equal(await savedNoticePath(driver), null, 'the earlier notice is gone')
      const notice = await failureNotice(driver)
      assert.equal(notice?.danger, true, 'an error notice')
      assert.equal(notice.path, destination)
      assert.match(notice.error, error)
      assert.equal(existsSync(destination), false)
    })
  }

  test('a cancelled dialog writes nothing and shows no notice', async () => {
    assert.notEqual(await failureNotice(driver), null)
    await exportTo(driver, 'png', null)
    assert.deepEqual([await savedNoticePath(driver), await failureNotice(driver)], [null, null])
    await exportTo(driver, 'csv', join(out, 'Span-report.csv'))
    await exportTo(driver, 'csv', null)
    assert.deepEqual([await savedNoticePath(driver), await failureNotice(driver)], [null, null])
    assert.equal(existsSync(join(out, 'JDSU_MTS6000_1550_G-report.png')), false)
  })

  test('printing shows the report and not the screen view', async () => {
    await driver.executeScript('window.__reportPrinted = false; window.addEventListener("beforeprint", () => { window.__reportPrinted = true }, { once: true })')
    // Keeps every chart image the print puts into the report's chart slot.
    await driver.executeScript(
      `window.__chartImages = []
       const slot = document.querySelector(".report-page .chart-print-mount")
       window.__chartSlotWatch = new MutationObserver(() => slot.querySelectorAll("img").forEach((image) => window.__chartImages.push(image.src)))
       window.__chartSlotWatch.observe(slot, { childList: true })`,
    )
    const destination = join(out, 'printed.pdf')
    try {
      await printToPdf(driver, destination)
    } finally {
      await driver.executeScript('window.__chartSlotWatch.disconnect()')
    }
    const chartImages = await driver.executeScript('return window.__chartImages')
    assert.equal(chartImages.length, 1)
    writeFileSync(join(out, 'chart-image.png'), Buffer.from(chartImages[0].replace(/^data:image\/png;base64,/, ''), 'base64'))
    const text = pdfText(destination)
    for (const shown of ['OTDR Trace Report', 'JDSU_MTS6000_1550_G.sor', 'Test Setup', 'Summary', 'Link Events', 'Found event - reflective']) {
      assert.ok(text.includes(shown), `printed: ${shown}`)
    }
    // The summary cards and the event table of the screen view, and the file list's heading.
    for (const hidden of ['End-to-End Loss', 'Test Parameters', 'Refl. (dB)', 'Cmp', 'Fit Traces']) {
      assert.ok(!text.includes(hidden), `not printed: ${hidden}`)
    }
    assert.match(pdfInfo(destination).pageSize, /^612 x 792 pts/)
    assert.equal(await driver.executeScript('return window.__reportPrinted'), true, 'beforeprint fired')
    // The chart is the only coloured part of the report: its trace and event lines.
    assert.ok(colouredPixelsOfPdf(destination) > 300, `coloured pixels ${colouredPixelsOfPdf(destination)}`)
    assert.equal(await driver.executeScript('return document.querySelector(".report-page .chart-print-mount").childElementCount'), 0)
  })

  // The chart is drawn at twice its on-screen size. Its zoom sliders lie 7 px inside its right
  // and bottom edges and are 30 px thick; the toolbox sits at its top right.
  test('the printed chart image leaves out the toolbox and both zoom sliders', async () => {
    const image = decodePng(readFileSync(join(out, 'chart-image.png')))
    const [width, height] = [image.width / 2, image.height / 2]
    const onScreen = await driver.executeScript('const chart = document.querySelector(".chart-wrap .chart"); return [chart.clientWidth, chart.clientHeight]')
    assert.deepEqual([width, height], onScreen)
    const areas = {
      'level slider': [(width - 40) * 2, 30 * 2, (width - 4) * 2, (height - 40) * 2],
      'distance slider': [0, (height - 40) * 2, image.width, (height - 4) * 2],
      toolbox: [(width - 110) * 2, 0, image.width, 30 * 2],
    }
    for (const [name, area] of Object.entries(areas)) assert.equal(inkIn(image, area), 0, name)
    assert.ok(colouredPixels(image) > 2000, 'the trace is drawn')
  })

  test('printing with no file selected leaves out the file list too', async () => {
    await driver.executeScript('window.__traceloom.store.closeFile(arguments[0])', trace)
    await answerNextOpenDialog(driver, [corpusFile('EXFO_FTB7400_1550_U.SOR')])
    await driver.findElement(By.xpath('//button[normalize-space()="Open"]')).click()
    await driver.wait(async () => (await driver.findElements(By.css('td.file-cell'))).length === 1, waitMs, 'the file row')
    const destination = join(out, 'printed-empty.pdf')
    await printToPdf(driver, destination)
    const text = pdfText(destination)
    assert.ok(text.includes('No file selected'), 'printed: the empty analysis view')
    // The file list's heading and the start of its (wrapping) file name.
    for (const hidden of ['Cmp', 'EXFO']) assert.ok(!text.includes(hidden), `not printed: ${hidden}`)
  })

  // The EXFO trace's thresholds hide three small gains and a faint reflection; with no cords its link runs
  // from the launch to the fibre end, whose row's cumulative loss is the native judge's link loss.
  test("the printed event table numbers the events as the file does, says which it skips and sums the link's loss", async () => {
    await (await driver.findElement(By.css('td.file-cell'))).click()
    await waitUntil(driver, 'return !!document.querySelector(".report-page .report-verdict")', 'the verdict')
    const report = await driver.executeScript(`
      const cells = (row) => [...row.querySelectorAll('td')].map((cell) => cell.textContent.trim())
      const link = [...document.querySelectorAll('.report-verdict tr')].find((row) => row.querySelector('th').textContent === 'Link')
      return {
        headers: [...document.querySelectorAll('.report-events thead th')].map((cell) => cell.textContent.trim()),
        rows: [...document.querySelectorAll('.report-events tbody tr')].map(cells),
        note: document.querySelector('.report-hidden-events')?.textContent ?? null,
        link: link.querySelector('td').textContent,
      }`)
    assert.deepEqual(report.headers, ['#', 'Distance (m)', 'Type', 'Loss (dB)', 'Reflect. (dB)', 'Cum. Loss (dB)', 'Slope (dB/km)'])
    const numbers = report.rows.map((row) => Number(row[0]))
    assert.deepEqual(numbers, Array.from({ length: 24 }, (_, index) => index + 1).filter((number) => ![5, 10, 13, 14].includes(number)))
    assert.equal(report.note, 'Events 5, 10, 13, 14 are hidden by the display thresholds.')
    assert.ok(report.rows.every((row) => /^-?\d+\.\d{3}$/.test(row[5])), 'every event lies in the link')
    assert.equal(`loss ${report.rows.at(-1)[5]} dB`, /loss [\d.]+ dB/.exec(report.link)[0])
    const destination = join(out, 'printed-events.pdf')
    await printToPdf(driver, destination)
    const text = pdfText(destination)
    for (const printed of ['Cum. Loss', 'Events 5, 10, 13, 14 are hidden by the display thresholds.']) {
      assert.ok(text.includes(printed), `printed: ${printed}`)
    }
  })
})
