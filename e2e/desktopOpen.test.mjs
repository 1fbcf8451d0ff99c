// Opening traces the way a desktop user does, in the real window: files on the command line, a
// second launch that hands its file to the running window, a folder dropped onto the window, and
// the window's keys. The app runs on a session bus of its own, so that the one-window rule is
// tested without joining a user's running app.
import assert from 'node:assert/strict'
import { once } from 'node:events'
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { Key } from 'selenium-webdriver'
import {
  answerNextFolderDialog,
  answerNextOpenDialog,
  copyCorpusFile,
  corpusFile,
  launchApp,
  simulateDrop,
  startApp,
  startSessionBus,
  tempDir,
} from './harness.mjs'

const waitMs = 30_000

const listedPaths = (driver) => driver.executeScript('return [...window.__traceloom.store.files.keys()].sort()')
const currentFile = (driver) => driver.executeScript('return window.__traceloom.store.currentFile')
const loadErrors = (driver) => driver.executeScript('return Object.fromEntries(window.__traceloom.store.loadErrors)')
const drawnNames = (driver) =>
  driver.executeScript('return [...document.querySelectorAll("tr.file-row .file-name")].map((name) => name.textContent).sort()')

async function waitForListed(driver, paths, what) {
  const expected = [...paths].sort()
  await driver.wait(async () => JSON.stringify(await listedPaths(driver)) === JSON.stringify(expected), waitMs, what)
}

async function pressKeys(driver, ...keys) {
  const actions = driver.actions()
  const modifiers = keys.slice(0, -1)
  for (const key of modifiers) actions.keyDown(key)
  actions.sendKeys(keys.at(-1))
  for (const key of modifiers.reverse()) actions.keyUp(key)
  await actions.perform()
}

describe('opening traces from the desktop', () => {
  const launchDir = tempDir('traceloom-launch-')
  const first = copyCorpusFile('JDSU_MTS6000_1310_G.sor', launchDir)
  const second = copyCorpusFile('grandway_1550_50ns_2km.sor', launchDir)
  const third = copyCorpusFile('EXFO_FTB7400_1550_U.SOR', launchDir)
  let bus
  let app
  let driver

  before(async () => {
    bus = await startSessionBus()
    app = await startApp({
      args: ['--single-instance', first, second],
      env: { DBUS_SESSION_BUS_ADDRESS: bus.address },
    })
    driver = app.driver
  })
  after(async () => {
    await app?.quit()
    await bus?.stop()
  })

  test('a launch with two files lists both and shows the first', async () => {
    await waitForListed(driver, [first, second], 'both files listed')
    await driver.wait(async () => (await currentFile(driver)) === first, waitMs, 'the first file shown')
    await driver.wait(async () => (await drawnNames(driver)).length === 2, waitMs, 'both rows drawn')
    assert.deepEqual(await drawnNames(driver), ['JDSU_MTS6000_1310_G.sor', 'grandway_1550_50ns_2km.sor'])
    assert.deepEqual(await loadErrors(driver), {})
  })

  test('a second launch hands its file, named relative to where it starts, to the first window and ends', async () => {
    const launch = launchApp(['EXFO_FTB7400_1550_U.SOR'], {
      display: app.display,
      dataHome: app.dataHome,
      env: { DBUS_SESSION_BUS_ADDRESS: bus.address },
      cwd: launchDir,
    })
    const timer = setTimeout(() => launch.kill('SIGKILL'), waitMs)
    const [status] = await once(launch, 'exit')
    clearTimeout(timer)
    assert.equal(status, 0, 'the second launch ends by itself once its file is handed over')
    await waitForListed(driver, [first, second, third], 'the third file added to the first window')
    assert.equal(await currentFile(driver), first, 'a file was shown already, so it stays')
  })

  test('a dropped folder opens every trace inside it, at any depth, and skips other files', async () => {
    const folder = tempDir('traceloom-drop-')
    mkdirSync(join(folder, 'span 2'))
    const dropped = [
      join(folder, 'a-1310.sor'),
      join(folder, 'B-1550.SOR'),
      join(folder, 'span 2', 'c-1625.SOR'),
    ]
    copyFileSync(corpusFile('JDSU_MTS6000_1550_G.sor'), dropped[0])
    copyFileSync(corpusFile('grandway_11.SOR'), dropped[1])
    copyFileSync(corpusFile('EXFO_FTB7400_1625_U.SOR'), dropped[2])
    writeFileSync(join(folder, 'notes.txt'), 'not a trace')
    writeFileSync(join(folder, 'span 2', 'photo.jpg'), 'not a trace either')
    await simulateDrop(driver, [folder])
    await waitForListed(driver, [first, second, third, ...dropped], 'every dropped trace listed')
    assert.deepEqual(await loadErrors(driver), {}, 'the files that are not traces were skipped silently')
  })

  test('the keys: Ctrl+O and Ctrl+Shift+O open, ↑ and ↓ move the selection, Delete closes', async () => {
    const folder = tempDir('traceloom-keys-')
    const picked = copyCorpusFile('grandway_File_0003.sor', folder)
    mkdirSync(join(folder, 'sub'))
    const inFolder = copyCorpusFile('sample1310_lowDR.sor', join(folder, 'sub'))
    const before = await listedPaths(driver)

    await driver.executeScript('document.activeElement?.blur()')
    await answerNextOpenDialog(driver, [picked])
    await pressKeys(driver, Key.CONTROL, 'o')
    await waitForListed(driver, [...before, picked], 'the file chosen after Ctrl+O listed')

    await answerNextFolderDialog(driver, join(folder, 'sub'))
    await pressKeys(driver, Key.CONTROL, Key.SHIFT, 'o')
    await waitForListed(driver, [...before, picked, inFolder], 'the folder chosen after Ctrl+Shift+O opened')

    const order = await driver.executeScript('return [...window.__traceloom.store.files.keys()]')
    await driver.executeScript('window.__traceloom.store.setCurrentFile(arguments[0])', order[0])
    await pressKeys(driver, Key.ARROW_DOWN)
    await driver.wait(async () => (await currentFile(driver)) === order[1], waitMs, '↓ selects the next file')
    await pressKeys(driver, Key.ARROW_DOWN)
    await driver.wait(async () => (await currentFile(driver)) === order[2], waitMs, '↓ again, the one after')
    await pressKeys(driver, Key.ARROW_UP)
    await driver.wait(async () => (await currentFile(driver)) === order[1], waitMs, '↑ goes back')

    await pressKeys(driver, Key.DELETE)
    await driver.wait(async () => !(await listedPaths(driver)).includes(order[1]), waitMs, 'Delete closes the file')
    assert.equal(await currentFile(driver), order[2], 'its neighbour takes its place')
  })
})
