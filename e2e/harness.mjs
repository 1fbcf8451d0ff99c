// End-to-end harness: runs the real app (build/traceloom --automation) on its own Xvfb display,
// driven by WebKitWebDriver through selenium-webdriver, and ends every process it started.
//
//   import { after, before, test } from 'node:test'
//   import { startApp, invoke, corpusFile } from './harness.mjs'
//
//   let app
//   before(async () => { app = await startApp() })      // window up, page loaded
//   after(() => app?.quit())                             // always: ends app, driver and Xvfb
//   test('...', async () => { const path = await invoke(app.driver, 'open_sorfile', { path: corpusFile('grandway_11.SOR') }) })
//
// startApp({ dataHome?, display?, args?, env? }) -> { driver, dataHome, display, quit() }
//     dataHome: the app's XDG_DATA_HOME (window state lives there); a fresh temp dir by default,
//               pass the previous run's to see what it left. display: reuse another app's Xvfb
//               (app.display); otherwise a new one is started. args: more app arguments after
//               --automation (options, then files to open). env: more environment for the driver
//               and the app (e.g. a session bus). quit() is safe to call twice.
// launchApp(args, { display, dataHome, env, cwd }) -> the child process of a plain launch of the
//                                       app (no automation), ended by the harness at exit at the latest
// launchProgram(path, args, { display, dataHome, env, cwd }) -> the same for another program shown on
//                                       the app's display (a drag source, say)
// startSessionBus()                  -> { address, stop() }: a private D-Bus session bus, so that the
//                                       one-window rule is tested without joining a user's running app
// invoke(driver, cmd, args)          -> the command's reply value (parsed JSON); rejects with an
//                                       Error whose message is the exact error text
// invokeAll(driver, [[cmd, args], ...]) -> all sent back to back without waiting; resolves to
//                                       [{ ok: true, value } | { ok: false, error }] in order
// answerNextOpenDialog(driver, result) / answerNextSaveDialog(driver, result)
//                                    -> the next open/save dialog returns `result` (null, a path, or
//                                       a list of paths) without being shown
// answerNextFolderDialog(driver, folder) -> the next folder dialog chooses `folder` (null: cancelled)
// simulateDrop(driver, paths)        -> files and folders dropped onto the window, as a file manager's
//                                       drop hands them in (past the GTK drag layer)
// printToPdf(driver, path)           -> prints the page through the web view's print operation
//                                       (US Letter) to `path`; resolves once the file is written
// screenshot(driver, name)           -> saves a PNG of the whole window to e2e/output/<name>.png and
//                                       returns its path (element screenshots come back black in this
//                                       web view: take the window and crop by element rectangles)
// waitForPage(driver, timeoutMs)     -> waits until the page has mounted into #app
// corpusFile(name), copyCorpusFile(name, dir?) -> paths of real trace files (the copy goes to a temp
//                                       dir, for tests that write sidecars beside the trace)
// tempDir(prefix)                    -> a fresh temporary directory
// outputDir                          -> e2e/output/, for screenshots, PDFs and logs (not committed)
// Driver and app output goes to e2e/output/<display>-driver.log. TRACELOOM_BINARY overrides the app
// binary (default build/traceloom).
import { spawn } from 'node:child_process'
import { once } from 'node:events'
import { closeSync, copyFileSync, mkdirSync, mkdtempSync, openSync, readdirSync, readFileSync, writeFileSync } from 'node:fs'
import { createServer } from 'node:net'
import { tmpdir } from 'node:os'
import { basename, dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { setTimeout as sleep } from 'node:timers/promises'
import { WebDriver } from 'selenium-webdriver'
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js'

const here = dirname(fileURLToPath(import.meta.url))
export const repoRoot = resolve(here, '..')
export const outputDir = join(here, 'output')
export const appBinary = process.env.TRACELOOM_BINARY ?? join(repoRoot, 'build', 'traceloom')
export const pageUrl = 'traceloom://localhost/'

const sessionTimeoutMs = 30_000
const pageTimeoutMs = 20_000
const quitTimeoutMs = 10_000

// Process groups started by this harness and not yet ended; ended on any exit of the test process.
const liveGroups = new Set()

function killGroup(pid, signal) {
  try {
    process.kill(-pid, signal)
    return true
  } catch {
    return false // already gone
  }
}

// Processes of the group that still run; zombies left for a non-reaping init do not count.
function liveMembers(pgid) {
  const members = []
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue
    let stat
    try {
      stat = readFileSync(`/proc/${entry}/stat`, 'latin1')
    } catch {
      continue // ended meanwhile
    }
    // pid (comm) state ppid pgrp ...: comm may hold blanks and parentheses, so split after the last ')'.
    const [state, , group] = stat.slice(stat.lastIndexOf(')') + 2).split(' ')
    if (Number(group) === pgid && state !== 'Z' && state !== 'X') members.push(Number(entry))
  }
  return members
}

function groupAlive(pgid) {
  return liveMembers(pgid).length > 0
}

async function waitUntil(condition, timeoutMs) {
  const deadline = Date.now() + timeoutMs
  while (!condition() && Date.now() < deadline) await sleep(50)
}

process.on('exit', () => {
  for (const pid of liveGroups) killGroup(pid, 'SIGKILL')
})
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.once(signal, () => {
    for (const pid of liveGroups) killGroup(pid, 'SIGKILL')
    process.kill(process.pid, signal)
  })
}

// Starts a command in its own process group, so that it and everything it starts can be ended together.
function spawnGroup(command, args, options) {
  const child = spawn(command, args, { ...options, detached: true })
  liveGroups.add(child.pid)
  child.once('exit', () => {
    if (!groupAlive(child.pid)) liveGroups.delete(child.pid)
  })
  return child
}

// Asks the group to end (SIGTERM lets the app save its window state), then forces it.
async function endGroup(pid) {
  if (!liveGroups.has(pid)) return
  killGroup(pid, 'SIGTERM')
  await waitUntil(() => !groupAlive(pid), 5_000)
  killGroup(pid, 'SIGKILL')
  await waitUntil(() => !groupAlive(pid), 5_000)
  liveGroups.delete(pid)
}

export function tempDir(prefix = 'traceloom-e2e-') {
  return mkdtempSync(join(tmpdir(), prefix))
}

export function corpusFile(name) {
  return join(repoRoot, 'tests', 'corpus', name)
}

export function copyCorpusFile(name, dir = tempDir()) {
  const target = join(dir, basename(name))
  copyFileSync(corpusFile(name), target)
  return target
}

// A display of its own: Xvfb picks a free display number and reports it through -displayfd.
async function startXvfb() {
  const xvfb = spawnGroup('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  })
  let text = ''
  const display = await new Promise((resolvePromise, reject) => {
    const timer = setTimeout(() => reject(new Error('Xvfb did not report a display within 10 s')), 10_000)
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk
      if (text.includes('\n')) {
        clearTimeout(timer)
        resolvePromise(`:${text.trim()}`)
      }
    })
    xvfb.once('exit', (code) => {
      clearTimeout(timer)
      reject(new Error(`Xvfb ended at start (status ${code})`))
    })
  })
  xvfb.stdio[3].destroy()
  return { display, pid: xvfb.pid }
}

async function freePort() {
  const server = createServer()
  server.listen(0, '127.0.0.1')
  await once(server, 'listening')
  const { port } = server.address()
  server.close()
  await once(server, 'close')
  return port
}

// The environment every app run gets: its display, its own data folder, no desktop settings service.
function appEnvironment(display, dataHome, env) {
  return { ...process.env, DISPLAY: display, XDG_DATA_HOME: dataHome, GSETTINGS_BACKEND: 'memory', WAYLAND_DISPLAY: '', ...env }
}

async function startDriver(display, dataHome, env) {
  const port = await freePort()
  mkdirSync(outputDir, { recursive: true })
  const log = openSync(join(outputDir, `${display.slice(1)}-driver.log`), 'a')
  const driver = spawnGroup('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    stdio: ['ignore', log, log],
    env: appEnvironment(display, dataHome, env),
  })
  closeSync(log)
  const url = `http://127.0.0.1:${port}`
  const deadline = Date.now() + 10_000
  for (;;) {
    try {
      const response = await fetch(`${url}/status`)
      if (response.ok) break
    } catch {
      // not listening yet
    }
    if (Date.now() > deadline || driver.exitCode !== null) {
      await endGroup(driver.pid)
      throw new Error(`WebKitWebDriver did not answer on ${url}`)
    }
    await sleep(50)
  }
  return { url, pid: driver.pid }
}

function withTimeout(promise, ms, what) {
  let timer
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} took longer than ${ms} ms`)), ms)
  })
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer))
}

export async function waitForPage(driver, timeoutMs = pageTimeoutMs) {
  await driver.wait(
    () => driver.executeScript('return document.readyState === "complete" && !!document.querySelector("#app > *")'),
    timeoutMs,
    'the page did not mount into #app',
  )
}

export async function startApp({ dataHome = tempDir('traceloom-data-'), display, args = [], env = {} } = {}) {
  const xvfb = display ? null : await startXvfb()
  const shownOn = display ?? xvfb.display
  let driverProcess
  let driver
  let ended = false
  const quit = async () => {
    if (ended) return
    ended = true
    if (driver) {
      // Closing the session closes the window; the app saves its state and exits.
      await withTimeout(driver.quit(), quitTimeoutMs, 'ending the WebDriver session').catch(() => {})
    }
    if (driverProcess) {
      // The app leaves on its own once the session ends; the driver stays until told.
      const { pid } = driverProcess
      await waitUntil(() => liveMembers(pid).every((member) => member === pid), 5_000)
      await endGroup(pid)
    }
    if (xvfb) await endGroup(xvfb.pid)
  }
  try {
    driverProcess = await startDriver(shownOn, dataHome, env)
    const capabilities = {
      'webkitgtk:browserOptions': { binary: appBinary, args: ['--automation', ...args] },
    }
    const executor = new Executor(new HttpClient(driverProcess.url))
    const session = WebDriver.createSession(executor, capabilities)
    // If the app never accepts automation, creating the session would wait forever.
    await withTimeout(session.getSession(), sessionTimeoutMs, 'creating the WebDriver session')
    driver = session
    await driver.get(pageUrl)
    await waitForPage(driver)
  } catch (error) {
    await quit()
    throw error
  }
  return { driver, dataHome, display: shownOn, quit }
}

export function launchProgram(path, args, { display, dataHome = tempDir('traceloom-data-'), env = {}, cwd } = {}) {
  mkdirSync(outputDir, { recursive: true })
  const log = openSync(join(outputDir, `${display.slice(1)}-launch.log`), 'a')
  const child = spawnGroup(path, args, { cwd, stdio: ['ignore', log, log], env: appEnvironment(display, dataHome, env) })
  closeSync(log)
  return child
}

export function launchApp(args, options) {
  return launchProgram(appBinary, args, options)
}

export async function startSessionBus() {
  // --nofork keeps the daemon in the harness's process group, so that it is ended with it.
  const bus = spawnGroup('dbus-daemon', ['--session', '--nofork', '--nopidfile', '--print-address'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  })
  let text = ''
  const address = await new Promise((resolvePromise, reject) => {
    const timer = setTimeout(() => reject(new Error('dbus-daemon did not report its address within 10 s')), 10_000)
    bus.stdout.on('data', (chunk) => {
      text += chunk
      if (text.includes('\n')) {
        clearTimeout(timer)
        resolvePromise(text.trim())
      }
    })
    bus.once('exit', (code) => {
      clearTimeout(timer)
      reject(new Error(`dbus-daemon ended at start (status ${code})`))
    })
  })
  bus.stdout.destroy()
  return { address, stop: () => endGroup(bus.pid) }
}

// Runs one message handler round trip in the page; resolves to the reply text or rejects with its message.
async function postMessage(driver, handler, message) {
  const [ok, value] = await driver.executeAsyncScript(
    `const [handler, message, done] = arguments
     window.webkit.messageHandlers[handler].postMessage(message).then(
       (reply) => done([true, reply]),
       (error) => done([false, String(error && error.message !== undefined ? error.message : error)]))`,
    handler,
    JSON.stringify(message),
  )
  if (!ok) throw new Error(value)
  return value
}

export async function invoke(driver, cmd, args = {}) {
  return JSON.parse(await postMessage(driver, 'command', { cmd, args }))
}

export async function invokeAll(driver, calls) {
  const replies = await driver.executeAsyncScript(
    `const [calls, done] = arguments
     const handler = window.webkit.messageHandlers.command
     const sent = calls.map(([cmd, args]) => handler.postMessage(JSON.stringify({ cmd, args })))
     Promise.allSettled(sent).then((results) => done(results.map((result) =>
       result.status === 'fulfilled'
         ? { ok: true, text: result.value }
         : { ok: false, error: String(result.reason && result.reason.message !== undefined ? result.reason.message : result.reason) })))`,
    calls,
  )
  return replies.map((reply) => (reply.ok ? { ok: true, value: JSON.parse(reply.text) } : reply))
}

export async function answerNextOpenDialog(driver, result) {
  await postMessage(driver, 'automation', { op: 'answerNextDialog', kind: 'open', result })
}

export async function answerNextSaveDialog(driver, result) {
  await postMessage(driver, 'automation', { op: 'answerNextDialog', kind: 'save', result })
}

export async function answerNextFolderDialog(driver, folder) {
  await postMessage(driver, 'automation', { op: 'answerNextDialog', kind: 'folder', result: folder })
}

export async function simulateDrop(driver, paths) {
  await postMessage(driver, 'automation', { op: 'simulateDrop', paths })
}

export async function printToPdf(driver, path) {
  await postMessage(driver, 'automation', { op: 'printToPdf', path })
}

export async function screenshot(driver, name) {
  mkdirSync(outputDir, { recursive: true })
  const path = join(outputDir, `${name}.png`)
  writeFileSync(path, Buffer.from(await driver.takeScreenshot(), 'base64'))
  return path
}
