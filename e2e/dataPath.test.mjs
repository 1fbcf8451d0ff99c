// The lean data path in the real window: an opened file's plotted levels and its record
// fetched from traceloom://localhost/data/, against what get_summary and get_sorfile answer.
import assert from 'node:assert/strict'
import { copyFileSync, readdirSync } from 'node:fs'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { copyCorpusFile, corpusFile, invoke, startApp, tempDir } from './harness.mjs'

const corpusNames = readdirSync(corpusFile('.')).filter(
  (name) => /\.sor$/i.test(name) && !name.startsWith('rev1_'),
)

// In the page: both lean bodies of `path` and the two command replies they stand for. The
// samples are checked there, where each distance `i * step` and each level can be compared
// with the summary's pair to the last bit (Object.is tells -0 from 0).
const fetchBothPaths = `
  const [path, done] = arguments
  const query = '?path=' + encodeURIComponent(path)
  const command = (cmd) =>
    window.webkit.messageHandlers.command.postMessage(JSON.stringify({ cmd, args: { path } })).then(JSON.parse)
  const reply = async (response) => ({
    status: response.status,
    type: response.headers.get('Content-Type'),
    cache: response.headers.get('Cache-Control'),
  })
  ;(async () => {
    const summary = await command('get_summary')
    const samplesResponse = await fetch('traceloom://localhost/data/samples' + query)
    const bytes = await samplesResponse.arrayBuffer()
    const step = new DataView(bytes).getFloat64(0, true)
    const levels = new Float64Array(bytes, 8)
    const mismatches = []
    if (levels.length !== summary.graph.length) mismatches.push('count ' + levels.length + ' ' + summary.graph.length)
    summary.graph.forEach(([distance, level], i) => {
      if (!Object.is(i * step, distance)) mismatches.push('distance ' + i + ': ' + i * step + ' ' + distance)
      if (!Object.is(levels[i], level)) mismatches.push('level ' + i + ': ' + levels[i] + ' ' + level)
    })
    const recordResponse = await fetch('traceloom://localhost/data/record' + query)
    done({
      samples: { ...(await reply(samplesResponse)), count: levels.length, mismatches: mismatches.slice(0, 5) },
      record: { ...(await reply(recordResponse)), text: await recordResponse.text() },
      fullRecord: await command('get_sorfile'),
    })
  })().catch((error) => done({ error: String(error && error.message !== undefined ? error.message : error) }))`

// In the page: one fetch's status, type and text, and what get_sorfile answers for the path.
const fetchOne = `
  const [url, path, done] = arguments
  ;(async () => {
    const response = await fetch(url)
    const sorfile = await window.webkit.messageHandlers.command
      .postMessage(JSON.stringify({ cmd: 'get_sorfile', args: { path } }))
      .then(() => 'opened', (error) => error.message)
    done({
      status: response.status,
      type: response.headers.get('Content-Type'),
      cache: response.headers.get('Cache-Control'),
      text: await response.text(),
      sorfile,
    })
  })().catch((error) => done({ error: String(error && error.message !== undefined ? error.message : error) }))`

function withoutBulkArrays(record) {
  const lean = structuredClone(record)
  for (const group of lean.data_points.scale_factors) {
    assert.ok('data' in group)
    delete group.data
  }
  for (const block of lean.proprietary_blocks) {
    assert.ok('data' in block)
    delete block.data
  }
  return lean
}

async function check(driver, path) {
  const got = await driver.executeAsyncScript(fetchBothPaths, path)
  assert.equal(got.error, undefined)
  assert.deepEqual(got.samples.mismatches, [])
  assert.ok(got.samples.count > 0)
  assert.deepEqual(
    { status: got.samples.status, type: got.samples.type, cache: got.samples.cache },
    { status: 200, type: 'application/octet-stream', cache: 'no-store' },
  )
  assert.deepEqual(
    { status: got.record.status, type: got.record.type, cache: got.record.cache },
    { status: 200, type: 'application/json', cache: 'no-store' },
  )
  assert.deepEqual(JSON.parse(got.record.text), withoutBulkArrays(got.fullRecord))
}

describe('the lean data path', () => {
  let app
  before(async () => {
    app = await startApp()
  })
  after(() => app?.quit())

  test('every file answers the same numbers and record as the commands', async () => {
    assert.ok(corpusNames.length >= 8, corpusNames.join(', '))
    for (const name of corpusNames) {
      const path = corpusFile(name)
      assert.equal(await invoke(app.driver, 'open_sorfile', { path }), path)
      await check(app.driver, path).catch((error) => {
        error.message = `${name}: ${error.message}`
        throw error
      })
    }
  })

  test('a path with spaces, reserved and non-ASCII characters is found', async () => {
    const path = join(tempDir(), 'Span 7 & 8 #1+été?%41.sor')
    copyFileSync(corpusFile('grandway_1550_50ns_2km.sor'), path)
    assert.equal(await invoke(app.driver, 'open_sorfile', { path }), path)
    await check(app.driver, path)
  })

  test('a path never opened is not found, with the text get_sorfile gives', async () => {
    const path = join(tempDir(), 'never-opened.sor')
    for (const body of ['samples', 'record']) {
      const got = await app.driver.executeAsyncScript(
        fetchOne,
        `traceloom://localhost/data/${body}?path=${encodeURIComponent(path)}`,
        path,
      )
      assert.deepEqual(got, {
        status: 404,
        type: 'text/plain; charset=utf-8',
        cache: 'no-store',
        text: 'Unable to retrieve SOR data for path',
        sorfile: 'Unable to retrieve SOR data for path',
      })
    }
  })

  test('a file closed in the page is closed natively: its data is no longer found', async () => {
    const path = copyCorpusFile('grandway_11.SOR')
    const url = `traceloom://localhost/data/samples?path=${encodeURIComponent(path)}`
    await app.driver.executeScript('window.__traceloom.store.openFile(arguments[0])', path)
    await app.driver.wait(
      () => app.driver.executeScript('return window.__traceloom.store.summaryData.has(arguments[0])', path),
      30_000,
      'the file opened',
    )
    assert.equal((await app.driver.executeAsyncScript(fetchOne, url, path)).status, 200)
    await app.driver.executeScript('window.__traceloom.store.closeFile(arguments[0])', path)
    // The close command goes ahead of the fetch on the one worker.
    const got = await app.driver.executeAsyncScript(fetchOne, url, path)
    assert.deepEqual(
      { status: got.status, text: got.text, sorfile: got.sorfile },
      { status: 404, text: 'Unable to retrieve SOR data for path', sorfile: 'Unable to retrieve SOR data for path' },
    )
  })

  test('a query without one path is a bad request', async () => {
    const path = corpusFile(corpusNames[0])
    const cases = [
      ['traceloom://localhost/data/samples', 'bad data request: the query names no `path`'],
      [`traceloom://localhost/data/record?file=${encodeURIComponent(path)}`, 'bad data request: the query names no `path`'],
      [
        `traceloom://localhost/data/samples?path=${encodeURIComponent(path)}&path=${encodeURIComponent(path)}`,
        'bad data request: the query names `path` more than once',
      ],
      ['traceloom://localhost/data/record?path=%2Ftmp%2F%FF.sor', 'bad data request: the query is not percent-encoded text'],
      ['traceloom://localhost/data/samples?path', 'bad data request: the query is not percent-encoded text'],
    ]
    for (const [url, text] of cases) {
      const got = await app.driver.executeAsyncScript(fetchOne, url, path)
      assert.deepEqual({ url, status: got.status, text: got.text }, { url, status: 400, text })
    }
  })
})
