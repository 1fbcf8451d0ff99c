// "Both directions" in the real window: two ticked traces of one wavelength, the view opened from
// the comparison, its rows checked against distances and averages worked out here from the
// decoded records, the events shown before the sections, the swap, and the CSV export through
// the save dialog. The native analysis here sends no sources: every figure is the instruments'.
//
// No corpus pair is one fibre shot from both ends, so B is a copy of A: B's events mirrored by its
// own end fall where A's would seen from the far end, and events that meet there are averaged.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { copyFileSync, readFileSync, rmSync } from 'node:fs'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { By, until } from 'selenium-webdriver'
import { answerNextOpenDialog, answerNextSaveDialog, corpusFile, invoke, printToPdf, startApp, tempDir } from './harness.mjs'

const waitMs = 20_000
const speedOfLight = 299792458
const missing = '—'

// The page scrolls smoothly, which would move a control away under the pointer: jump instead.
async function press(driver, locator) {
  const element = await driver.wait(until.elementLocated(locator), waitMs)
  await driver.executeScript('arguments[0].scrollIntoView({ block: "center", behavior: "instant" })', element)
  await element.click()
  return element
}

function fileRow(driver, name) {
  return driver.findElement(By.xpath(`//tr[contains(@class,'file-row')][.//span[contains(@class,'file-name') and @title='${name}']]`))
}

async function tableRows(driver, css) {
  return driver.executeScript(
    `return [...document.querySelectorAll(arguments[0] + ' tbody tr')].map((row) => [...row.querySelectorAll('td')].map((cell) => cell.textContent.trim()))`,
    css,
  )
}

async function pairText(driver) {
  return driver.executeScript('return document.querySelector(".bidirectional-pair")?.textContent.replace(/\\s+/g, " ").trim() ?? ""')
}

// A trace's key events then its last one, each with its distance by travel time at the trace's
// group index, and its loss and reflectance in dB.
function eventsOf(record) {
  const metresPerUnit = speedOfLight / (record.fixed_parameters.group_index / 100000) / 1e10
  return [...record.key_events.key_events, record.key_events.last_key_event].map((event) => ({
    distance: event.event_propogation_time * metresPerUnit,
    loss: event.event_loss / 1000,
  }))
}

const metres = new Intl.NumberFormat('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 })

// Column order of the view's table.
const column = { position: 0, lossAToB: 2, lossBToA: 3, average: 4, seenFrom: 7, result: 8 }

// Every event of A has its row with its loss, at A's distance when only A saw it; a row both
// directions saw lies at the mean of A's distance and that of B's nearest mirrored event within the
// tolerance, and averages their losses. A row one direction saw has the other direction's loss
// measured on its trace, averaged the same way, or neither.
function checkRows(rows, recordA, recordB) {
  const eventsA = eventsOf(recordA)
  const eventsB = eventsOf(recordB)
  const endB = eventsB.at(-1).distance
  const mirroredB = eventsB.map((event) => ({ ...event, distance: endB - event.distance }))
  const tolerance = Math.max(10, 0.005 * eventsA.at(-1).distance)
  const averageOf = (x, y) => (Number(x) + Number(y)) / 2

  for (const event of eventsA) {
    const fromB = mirroredB
      .filter((candidate) => Math.abs(candidate.distance - event.distance) <= tolerance)
      .sort((x, y) => Math.abs(x.distance - event.distance) - Math.abs(y.distance - event.distance))[0]
    const atMean = fromB && rows.find((candidate) => candidate[column.position] === metres.format((event.distance + fromB.distance) / 2))
    const row = atMean?.[column.seenFrom] === 'both' ? atMean : rows.find((candidate) => candidate[column.position] === metres.format(event.distance))
    assert.ok(row, `A's event at ${event.distance} m has a row`)
    assert.equal(row[column.lossAToB], event.loss.toFixed(3))
    if (row[column.seenFrom] === 'both') {
      assert.equal(row[column.lossBToA], fromB.loss.toFixed(3))
      assert.equal(row[column.average], ((event.loss + fromB.loss) / 2).toFixed(3))
    } else {
      assert.match(row[column.seenFrom], /^A→B only( one-way)?$/)
    }
  }
  for (const row of rows) {
    if (row[column.seenFrom] !== 'both') {
      // A figure measured on the trace carries a "*".
      const [lossAToB, lossBToA, average] = [row[column.lossAToB], row[column.lossBToA], row[column.average]].map((cell) => cell.replace(/\*$/, ''))
      if (average === missing) assert.ok(lossAToB === missing || lossBToA === missing, `one figure at ${row[column.position]}`)
      else assert.ok(Math.abs(Number(average) - averageOf(lossAToB, lossBToA)) <= 0.0006, `average at ${row[column.position]}`)
    }
    assert.match(row[column.result], /^(✓ pass|✗ FAIL|—)$/)
  }
  // The fibre end is never judged.
  assert.equal(rows.at(-1)[column.result], missing)
}

// The CSV the view exports, written out from the analysis reply: the events, the link figures and
// the sections, each table under its own header, parted by an empty line.
function expectedCsv(reply, nameA, nameB) {
  const fixed = (value, decimals) => (value == null ? '' : value.toFixed(decimals))
  const seen = { both: 'both', a_to_b: 'A→B only', b_to_a: 'B→A only' }
  const verdict = (word) => ({ pass: 'pass', fail: 'FAIL' })[word] ?? ''
  // Without sources in the reply, a loss present is the instrument's.
  const source = (loss, given) => given ?? (loss == null ? '' : 'instrument')
  const quoted = (text) => (/[",\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text)
  const link = reply.link
  const events = [
    'Position (m),Event,Seen from,A→B loss (dB),B→A loss (dB),Average loss (dB),A→B reflectance (dB),B→A reflectance (dB),Result,' +
      'A→B position (m),B→A position (m),A→B loss source,B→A loss source,Why one-way',
    ...reply.events.map((event) =>
      [
        fixed(event.position_m, 3),
        quoted(event.kind),
        seen[event.seen_from],
        fixed(event.loss_a_to_b_db, 3),
        fixed(event.loss_b_to_a_db, 3),
        fixed(event.loss_average_db, 3),
        fixed(event.reflectance_a_to_b_db, 2),
        fixed(event.reflectance_b_to_a_db, 2),
        verdict(event.verdict),
        fixed(event.position_a_to_b_m, 3),
        fixed(event.position_b_to_a_m, 3),
        source(event.loss_a_to_b_db, event.loss_a_to_b_source),
        source(event.loss_b_to_a_db, event.loss_b_to_a_source),
        quoted(event.unmeasured_reason ?? ''),
      ].join(','),
    ),
  ]
  const figures = [
    'Link,Value',
    `Trace A,${quoted(nameA)}`,
    `Trace B,${quoted(nameB)}`,
    `Length A→B (m),${fixed(link.length_a_to_b_m, 3)}`,
    `Length B→A (m),${fixed(link.length_b_to_a_m, 3)}`,
    `Length difference (m),${fixed(link.length_difference_m, 3)}`,
    `End-to-end loss A→B (dB),${fixed(link.end_to_end_loss_a_to_b_db, 3)}`,
    `End-to-end loss B→A (dB),${fixed(link.end_to_end_loss_b_to_a_db, 3)}`,
    `End-to-end loss average (dB),${fixed(link.end_to_end_loss_average_db, 3)}`,
    `Optical return loss A→B (dB),${fixed(link.optical_return_loss_a_to_b_db, 2)}`,
    `Optical return loss B→A (dB),${fixed(link.optical_return_loss_b_to_a_db, 2)}`,
    `Result,${verdict(link.verdict)}`,
  ]
  const sections = [
    'From (m),To (m),A→B attenuation (dB/km),B→A attenuation (dB/km),Average attenuation (dB/km)',
    ...link.sections.map((section) =>
      [
        fixed(section.from_m, 3),
        fixed(section.to_m, 3),
        fixed(section.attenuation_a_to_b_db_per_km, 3),
        fixed(section.attenuation_b_to_a_db_per_km, 3),
        fixed(section.attenuation_average_db_per_km, 3),
      ].join(','),
    ),
  ]
  return [events, figures, sections].map((table) => table.join('\n') + '\n').join('\n')
}

describe('both directions', () => {
  const workDir = tempDir('traceloom-bidirectional-')
  const east = join(workDir, 'east.sor')
  const west = join(workDir, 'west.sor')
  let app
  let driver
  let recordEast
  let recordWest

  before(async () => {
    copyFileSync(corpusFile('JDSU_MTS6000_1550_G.sor'), east)
    copyFileSync(corpusFile('JDSU_MTS6000_1550_G.sor'), west)
    app = await startApp()
    driver = app.driver
  })

  after(async () => {
    await app?.quit()
    rmSync(workDir, { recursive: true, force: true })
  })

  test('opens from the comparison of two ticked traces of one wavelength', async () => {
    await answerNextOpenDialog(driver, [east, west])
    await press(driver, By.xpath("//button[normalize-space()='Open']"))
    await driver.wait(async () => (await driver.findElements(By.css('.file-row'))).length === 2, waitMs, 'both files listed')
    for (const name of ['east.sor', 'west.sor']) {
      const box = await (await fileRow(driver, name)).findElement(By.css('input[type="checkbox"]'))
      await box.click()
    }
    await press(driver, By.css('button.both-directions'))
    await driver.wait(until.elementLocated(By.css('.bidirectional-table tbody tr')), waitMs, 'the aligned events')
    assert.match(await pairText(driver), /^A east\.sor · B west\.sor/)
    assert.equal((await driver.findElements(By.css('.event-comparison'))).length, 0)
  })

  test('shows the events before the sections, which stay closed, under headers of at most two lines', async () => {
    assert.deepEqual(await driver.executeScript('return [innerWidth, innerHeight]'), [800, 600])
    const layout = await driver.executeScript(`
      const view = document.querySelector('.bidirectional-view')
      const blocks = [...view.querySelectorAll('.bidirectional-link, .bidirectional-events, .bidirectional-sections-block')]
      const sections = view.querySelector('details.bidirectional-sections-block')
      // Each header's text as laid out, in lines of the table's line height.
      const headers = [...view.querySelectorAll('.bidirectional-table th')].map((cell) => {
        const text = document.createRange()
        text.selectNodeContents(cell)
        return Math.round(text.getBoundingClientRect().height / parseFloat(getComputedStyle(cell).lineHeight))
      })
      return {
        order: blocks.map((block) => block.classList[0]),
        sectionsOpen: sections.open,
        sectionsShown: sections.offsetHeight > sections.querySelector('summary').offsetHeight + 1,
        headerLines: Math.max(...headers),
      }`)
    assert.deepEqual(layout.order, ['bidirectional-link', 'bidirectional-events', 'bidirectional-sections-block'])
    assert.deepEqual([layout.sectionsOpen, layout.sectionsShown], [false, false])
    assert.ok(layout.headerLines <= 2, `headers on ${layout.headerLines} lines at 800 px`)
  })

  test('lines up the events and averages the losses as worked out from the records', async () => {
    recordEast = await invoke(driver, 'get_sorfile', { path: east })
    recordWest = await invoke(driver, 'get_sorfile', { path: west })
    const rows = await tableRows(driver, '.bidirectional-table')
    assert.ok(rows.some((row) => row[column.seenFrom] === 'both'), 'some events are seen from both ends')
    checkRows(rows, recordEast, recordWest)
    const link = await driver.executeScript(
      'return [...document.querySelectorAll(".link-figures .card-body")].map((card) => [...card.children].map((line) => line.textContent.trim()))',
    )
    const length = `${metres.format(eventsOf(recordEast).at(-1).distance)} m`
    assert.deepEqual(link[0], ['Fibre length', `A→B ${length}`, `B→A ${length}`, 'Difference 0.00 m'])
  })

  test('swaps A and B', async () => {
    const before = await tableRows(driver, '.bidirectional-table')
    await press(driver, By.css('button.bidirectional-swap'))
    await driver.wait(async () => /^A west\.sor · B east\.sor/.test(await pairText(driver)), waitMs, 'A and B swapped')
    const rows = await tableRows(driver, '.bidirectional-table')
    checkRows(rows, recordWest, recordEast)
    assert.deepEqual(rows, before, 'a trace and its copy give the same table either way round')
  })

  test('prints the report with the link figures and the aligned events', async () => {
    await (await fileRow(driver, 'west.sor')).findElement(By.css('.file-cell')).click()
    await driver.wait(until.elementLocated(By.css('.report-bidirectional')), waitMs, 'the report section')
    const destination = join(workDir, 'both-directions.pdf')
    await printToPdf(driver, destination)
    const text = execFileSync('pdftotext', ['-layout', destination, '-'], { encoding: 'utf8' }).normalize('NFKC')
    const length = metres.format(eventsOf(recordWest).at(-1).distance)
    assert.match(text, /Both Directions/)
    assert.match(text, /Trace A\s+west\.sor\s+Trace B\s+east\.sor/)
    assert.match(text, new RegExp(`Length A→B\\s+${length} m\\s+Length B→A\\s+${length} m`))
    const rows = await tableRows(driver, '.report-bidirectional-events')
    // The window marks a figure measured on the trace with "*"; the report shows the figure alone.
    assert.deepEqual(
      rows.map((row) => row.slice(0, 5)),
      (await tableRows(driver, '.bidirectional-table')).map((row) => row.slice(0, 5).map((cell) => cell.replace(/\*$/, ''))),
    )
  })

  // The view's CSV comes from the export button once the CSV export uses it while the view is shown.
  test('exports the view as CSV', async () => {
    await (await fileRow(driver, 'west.sor')).findElement(By.css('.file-cell')).click()
    const destination = join(workDir, 'both-directions.csv')
    await answerNextSaveDialog(driver, destination)
    const button = await press(driver, By.css('.export-buttons .export-csv'))
    await driver.wait(() => driver.executeScript('return !arguments[0].disabled', button), waitMs, 'the export to end')
    const reply = await invoke(driver, 'analyse_bidirectional', { path_a: west, path_b: east })
    assert.equal(readFileSync(destination, 'utf8'), expectedCsv(reply, 'west.sor', 'east.sor'))
  })
})
