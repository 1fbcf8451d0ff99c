// The desktop shell in the real window: page serving, the command bridge, dialogs, window state
// and printing.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { copyFileSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { By, until } from 'selenium-webdriver'
import {
  answerNextOpenDialog,
  answerNextSaveDialog,
  corpusFile,
  invoke,
  invokeAll,
  pageUrl,
  printToPdf,
  screenshot,
  startApp,
  tempDir,
  waitForPage,
} from './harness.mjs'

const appId = 'app.traceloom.Traceloom'

describe('one running app', () => {
  let app
  before(async () => {
    app = await startApp()
  })
  after(() => app?.quit())

  test('the window and the page are titled Traceloom', async () => {
    assert.equal(await app.driver.getTitle(), 'Traceloom')
    const heading = await app.driver.executeScript('return document.querySelector("h1")?.textContent.trim()')
    assert.equal(heading, 'Traceloom')
    const windowTitle = execFileSync('xdotool', ['search', '--name', '^Traceloom$', 'getwindowname'], {
      env: { ...process.env, DISPLAY: app.display },
      encoding: 'utf8',
    })
    assert.equal(windowTitle.trim().split('\n')[0], 'Traceloom')
  })

  test('the started app shows its header and the empty state', async () => {
    const text = await app.driver.executeScript('return document.body.innerText')
    assert.match(text, /No file selected/)
    assert.match(text, /Open or select a file to get started\./)
    const image = readFileSync(await screenshot(app.driver, 'started'))
    assert.equal(image.readUInt32BE(16), 800, 'the window is 800 wide') // PNG header width
  })

  test('commands sent back to back are answered in order with the new file', async () => {
    const dir = tempDir()
    const path = join(dir, 'span.sor')
    copyFileSync(corpusFile('grandway_1550_50ns_2km.sor'), path)
    const first = await invokeAll(app.driver, [
      ['open_sorfile', { path }],
      ['get_summary', { path }],
    ])
    assert.equal(first[1].value.graph.length, 1958)

    // The same path now holds another trace: open and both fetches, unawaited, see the new one.
    copyFileSync(corpusFile('grandway_File_0003.sor'), path)
    const replies = await invokeAll(app.driver, [
      ['open_sorfile', { path }],
      ['get_sorfile', { path }],
      ['get_summary', { path }],
    ])
    assert.deepEqual(
      replies.map((reply) => reply.ok),
      [true, true, true],
      JSON.stringify(replies.filter((reply) => !reply.ok)),
    )
    const [opened, record, summary] = replies.map((reply) => reply.value)
    assert.equal(opened, path)
    assert.equal(record.fixed_parameters.actual_wavelength, 15500)
    assert.equal(summary.graph.length, 7834)
    assert.deepEqual(summary.graph[1], [0.25527286955040873, 6.809])
  })

  test('a malformed request is answered in its turn, not ahead of the commands sent before it', async () => {
    const path = corpusFile('grandway_11.SOR') // the largest corpus file: opening it takes a while
    const settled = await app.driver.executeAsyncScript(
      `const [path, done] = arguments
       const handler = window.webkit.messageHandlers.command
       const order = []
       const track = (name, sent) =>
         sent.then(() => order.push(name), (error) => order.push(name + ': ' + error.message))
       Promise.all([
         track('open', handler.postMessage(JSON.stringify({ cmd: 'open_sorfile', args: { path } }))),
         track('malformed', handler.postMessage('not json')),
         track('summary', handler.postMessage(JSON.stringify({ cmd: 'get_summary', args: { path } }))),
       ]).then(() => done(order))`,
      path,
    )
    assert.deepEqual(settled, ['open', 'malformed: malformed command request: not JSON', 'summary'])
  })

  test('command errors reach the page as their exact texts', async () => {
    await assert.rejects(invoke(app.driver, 'nope', {}), { message: 'command nope not found' })
    await assert.rejects(invoke(app.driver, 'open_sorfile', {}), {
      message: 'invalid args `path` for command `open_sorfile`: command open_sorfile missing required key path',
    })
    await assert.rejects(invoke(app.driver, 'open_sorfile', { path: corpusFile('rev1_demo_ab.sor') }), {
      message: 'Unable to parse OTDR file',
    })
  })

  test('dialogs answer what the test queued, once, by kind', async () => {
    const openRequest = {
      kind: 'open',
      multiple: true,
      filters: [{ name: 'Bellcore OTDR SOR File', extensions: ['sor'] }],
    }
    const dialog = (request) =>
      app.driver.executeAsyncScript(
        `const [request, done] = arguments
         window.webkit.messageHandlers.dialog.postMessage(JSON.stringify(request)).then(done, (e) => done('error: ' + e.message))`,
        request,
      )
    await answerNextOpenDialog(app.driver, ['/t/b.sor', '/t/a.sor'])
    await answerNextSaveDialog(app.driver, null)
    await answerNextOpenDialog(app.driver, '/t/c.sor')
    assert.equal(await dialog(openRequest), '["/t/b.sor","/t/a.sor"]')
    assert.equal(await dialog({ kind: 'save', defaultPath: 'Span7-report.png' }), 'null')
    assert.equal(await dialog(openRequest), '"/t/c.sor"')
    assert.equal(await dialog({ kind: 'print' }), 'error: malformed dialog request: kind must be "open", "save" or "folder"')
  })

  test('the page is served from the executable with history routes and real misses', async () => {
    const responses = await app.driver.executeAsyncScript(
      `const done = arguments[0]
       const paths = ['/', '/some/route', '/assets/missing-file.js', '/index.html']
       Promise.all(paths.map((path) => fetch(path).then(async (response) => ({
         path,
         status: response.status,
         type: response.headers.get('content-type'),
         csp: response.headers.get('content-security-policy'),
         isPage: (await response.text()).includes('id="app"'),
       })))).then(done, (error) => done(String(error)))`,
    )
    const byPath = Object.fromEntries(responses.map((response) => [response.path, response]))
    for (const path of ['/', '/some/route', '/index.html']) {
      assert.equal(byPath[path].status, 200, path)
      assert.equal(byPath[path].type, 'text/html; charset=utf-8', path)
      assert.ok(byPath[path].isPage, path)
      assert.match(byPath[path].csp, /default-src 'self'/, path)
    }
    assert.equal(byPath['/assets/missing-file.js'].status, 404)
    const script = await app.driver.executeScript('return document.querySelector("script[type=module]").src')
    const type = await app.driver.executeAsyncScript(
      'const [src, done] = arguments; fetch(src).then((r) => done(r.headers.get("content-type")))',
      script,
    )
    assert.equal(type, 'text/javascript; charset=utf-8')
  })

  test('the view does not leave the app page', async () => {
    await app.driver.executeScript('window.location.href = "file:///etc/hostname"')
    await app.driver.sleep(300)
    assert.ok((await app.driver.getCurrentUrl()).startsWith(pageUrl))
    assert.equal(await app.driver.executeScript('return document.title'), 'Traceloom')
  })

  test('printing to PDF writes a US Letter document', async () => {
    const path = join(tempDir(), 'page.pdf')
    await printToPdf(app.driver, path)
    assert.equal(readFileSync(path).subarray(0, 5).toString('latin1'), '%PDF-')
    const info = execFileSync('pdfinfo', [path], { encoding: 'utf8' })
    assert.match(info, /Page size:\s+612 x 792 pts \(letter\)/)
    await assert.rejects(printToPdf(app.driver, '/nonexistent-folder/page.pdf'), /Printing to PDF failed/)
  })
})

// Each streamed export holds a file open until it ends: a page that begins exports and never ends
// them is capped, and whatever it left open ends when the page goes.
describe('streamed exports a page leaves open', () => {
  let app
  before(async () => {
    app = await startApp()
  })
  after(() => app?.quit())

  test('are capped while it runs and ended when it reloads', async () => {
    const folder = tempDir()
    const begins = (stem, count) =>
      Array.from({ length: count }, (_, index) => ['begin_export', { path: join(folder, `${stem}-${index}.csv`) }])
    const first = await invokeAll(app.driver, begins('first', 65))
    assert.deepEqual(first.slice(0, 64).filter((reply) => !reply.ok), [])
    assert.deepEqual(first[64], { ok: false, error: 'Too many exports in progress: at most 64 may be open at once' })
    // Every other save goes on meanwhile.
    await invoke(app.driver, 'save_png', { path: join(folder, 'meanwhile.png'), dataB64: 'TWFu' })

    await app.driver.navigate().refresh()
    await waitForPage(app.driver)
    const token = first[0].value
    await assert.rejects(invoke(app.driver, 'finish_export', { token }), { message: `No export in progress: ${token}` })
    const second = await invokeAll(app.driver, begins('second', 64))
    assert.deepEqual(second.filter((reply) => !reply.ok), [])
    assert.deepEqual(readdirSync(folder), ['meanwhile.png'])
  })
})

// The real GTK dialogs, driven by key presses: WebDriver cannot reach them.
describe('native dialogs', () => {
  let app
  before(async () => {
    app = await startApp()
  })
  after(() => app?.quit())

  const xdotool = (...args) =>
    execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: app.display }, encoding: 'utf8' }).trim()

  async function waitForWindow(title) {
    const deadline = Date.now() + 15_000
    for (;;) {
      try {
        return xdotool('search', '--onlyvisible', '--name', `^${title}$`).split('\n')[0]
      } catch {
        if (Date.now() > deadline) throw new Error(`no window titled ${title}`)
        await app.driver.sleep(100)
      }
    }
  }

  async function pressKeys(window, ...steps) {
    xdotool('windowfocus', '--sync', window)
    for (const step of steps) {
      xdotool(...step)
      await app.driver.sleep(150)
    }
  }

  // Posts a dialog request without waiting; the answer lands in window.__dialogAnswer.
  async function showDialog(request) {
    await app.driver.executeScript(
      `window.__dialogAnswer = undefined
       window.webkit.messageHandlers.dialog.postMessage(JSON.stringify(arguments[0]))
         .then((answer) => { window.__dialogAnswer = answer }, (error) => { window.__dialogAnswer = 'error: ' + error.message })`,
      request,
    )
  }

  const dialogAnswer = () =>
    app.driver.wait(() => app.driver.executeScript('return window.__dialogAnswer'), 10_000, 'the dialog did not answer')

  const openRequest = { kind: 'open', multiple: true, filters: [{ name: 'Bellcore OTDR SOR File', extensions: ['sor'] }] }

  test('the open dialog returns the chosen file, and nothing when cancelled', async () => {
    const path = join(tempDir(), 'Span 7.SOR')
    copyFileSync(corpusFile('grandway_11.SOR'), path)
    await showDialog(openRequest)
    await pressKeys(await waitForWindow('Open'), ['key', 'ctrl+l'], ['type', '--delay', '20', path], ['key', 'Return'])
    assert.equal(await dialogAnswer(), JSON.stringify([path]))

    await showDialog(openRequest)
    await pressKeys(await waitForWindow('Open'), ['key', 'Escape'])
    assert.equal(await dialogAnswer(), 'null')
  })

  test('a trace in a folder whose name is not UTF-8 is refused by name, and the app goes on', async () => {
    // "caf" and the Latin-1 byte of "é": a folder name from an older system's disk.
    const folder = Buffer.concat([Buffer.from(join(tempDir(), 'caf')), Buffer.from([0xe9])])
    mkdirSync(folder)
    copyFileSync(corpusFile('grandway_11.SOR'), Buffer.concat([folder, Buffer.from('/trace.sor')]))
    const parent = dirname(folder.toString('latin1'))

    await app.driver.findElement(By.xpath('//button[normalize-space()="Open"]')).click()
    // The location bar takes a file URI, whose escaped byte names the folder exactly.
    const uri = `file://${encodeURI(parent)}/caf%E9/trace.sor`
    await pressKeys(await waitForWindow('Open'), ['key', 'ctrl+l'], ['type', '--delay', '20', uri], ['key', 'Return'])

    const alert = await app.driver.wait(until.elementLocated(By.css('.load-error')), 10_000, 'no load error was shown')
    assert.match(await alert.getText(), /^Failed to load trace\.sor\n?open_sorfile: Failed to open provided file$/)
    const listed = await app.driver.executeScript('return [...window.__traceloom.store.loadErrors.keys()]')
    assert.deepEqual(listed, [`${parent}/caf\uFFFD/trace.sor`])
    // The window still answers.
    assert.equal(await invoke(app.driver, 'get_summary', { path: '/never/opened.sor' }).catch((e) => e.message),
      'Unable to retrieve summary data for path')
  })

  test('Ctrl+P says when there is nothing to print, and opens the print dialog for a trace', async () => {
    await pressKeys(await waitForWindow('Traceloom'), ['key', 'ctrl+p'])
    await app.driver.wait(until.elementLocated(By.css('.print-notice')), 10_000, 'no nothing-to-print notice')
    assert.throws(() => xdotool('search', '--onlyvisible', '--name', '^Print$'), 'no print dialog')

    const trace = corpusFile('grandway_11.SOR')
    await app.driver.executeScript('const store = window.__traceloom.store; store.openFile(arguments[0]); store.setCurrentFile(arguments[0])', trace)
    await app.driver.wait(() => app.driver.executeScript('return window.__traceloom.store.currentData != null'), 10_000, 'the trace read')
    await pressKeys(await waitForWindow('Traceloom'), ['key', 'ctrl+p'])
    const dialog = await waitForWindow('Print')
    await pressKeys(dialog, ['key', 'Escape'])
    // The page is answering again once the dialog is gone.
    assert.deepEqual(await invoke(app.driver, 'get_summary', { path: '/never/opened.sor' }).catch((e) => e.message),
      'Unable to retrieve summary data for path')
  })
})

describe('window state', () => {
  test('size and position survive a restart', async () => {
    const dataHome = tempDir('traceloom-data-')
    const first = await startApp({ dataHome })
    let moved
    try {
      await first.driver.manage().window().setRect({ x: 130, y: 70, width: 900, height: 650 })
      moved = await first.driver.manage().window().getRect()
      assert.deepEqual([moved.width, moved.height], [900, 650])
    } finally {
      await first.quit()
    }
    const saved = JSON.parse(readFileSync(join(dataHome, appId, 'window-state.json'), 'utf8')).main
    assert.deepEqual(saved, { width: 900, height: 650, x: moved.x, y: moved.y, maximized: false, visible: true })

    const second = await startApp({ dataHome })
    try {
      assert.deepEqual(await second.driver.manage().window().getRect(), moved)
    } finally {
      await second.quit()
    }
  })

  test('a position off every screen is pulled back on', async () => {
    const dataHome = tempDir('traceloom-data-')
    mkdirSync(join(dataHome, appId))
    const offScreen = { width: 700, height: 500, x: 5000, y: 4000, maximized: false, visible: true }
    writeFileSync(join(dataHome, appId, 'window-state.json'), JSON.stringify({ main: offScreen }))
    const app = await startApp({ dataHome })
    try {
      // Xvfb's one screen is 1280x1024: the window goes to its bottom right corner.
      assert.deepEqual(await app.driver.manage().window().getRect(), { x: 580, y: 524, width: 700, height: 500 })
    } finally {
      await app.quit()
    }
  })
})
