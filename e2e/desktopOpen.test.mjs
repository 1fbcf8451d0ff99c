// Opening traces the way a desktop user does, in the real window: files on the command line, a
// second launch that hands its file to the running window, a folder dropped onto the window, and
// the window's keys. The app runs on a session bus of its own, so that the one-window rule is
// tested without joining a user's running app.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { once } from 'node:events'
import { copyFileSync, mkdirSync, symlinkSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { pathToFileURL } from 'node:url'
import { after, before, describe, test } from 'node:test'
import { Key } from 'selenium-webdriver'
import {
  answerNextFolderDialog,
  answerNextOpenDialog,
  copyCorpusFile,
  corpusFile,
  invoke,
  launchApp,
  launchProgram,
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
  driver.executeScript('return [...document.querySelectorAll("tr.file-row .file-name")].map((name) => name.title).sort()')

async function waitForListed(driver, paths, what) {
  const expected = [...paths].sort()
  await driver.wait(async () => JSON.stringify(await listedPaths(driver)) === JSON.stringify(expected), waitMs, what)
}

// A file manager's part in a drag: a window whose area, dragged, offers the URIs it was given.
const dragSourceProgram = `
#include <gtk/gtk.h>
static void give_uris(GtkWidget *w, GdkDragContext *c, GtkSelectionData *data, guint i, guint t, gpointer uris) {
  gtk_selection_data_set_uris(data, uris);
}
int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *area = gtk_event_box_new();
  gtk_window_set_title(GTK_WINDOW(window), "drag source");
  gtk_widget_set_size_request(area, 200, 200);
  gtk_container_add(GTK_CONTAINER(window), area);
  GtkTargetEntry target = {"text/uri-list", 0, 0};
  gtk_drag_source_set(area, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY | GDK_ACTION_MOVE);
  g_signal_connect(area, "drag-data-get", G_CALLBACK(give_uris), argv + 1);
  gtk_window_move(GTK_WINDOW(window), 1000, 100);
  gtk_widget_show_all(window);
  gtk_main();
}
`

function buildDragSource() {
  const dir = tempDir('traceloom-dragsource-')
  writeFileSync(join(dir, 'drag_source.c'), dragSourceProgram)
  const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'gtk+-3.0'], { encoding: 'utf8' }).trim().split(/\s+/)
  execFileSync('cc', [join(dir, 'drag_source.c'), '-o', join(dir, 'drag_source'), ...flags])
  return join(dir, 'drag_source')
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

  test('a second launch hands its files, named relative to where it starts, to the first window and ends', async () => {
    const launch = launchApp(['EXFO_FTB7400_1550_U.SOR', 'missing.sor'], {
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
    await driver.wait(async () => Object.keys(await loadErrors(driver)).length === 1, waitMs, 'the missing file reported')
    const missing = join(launchDir, 'missing.sor')
    const openError = await invoke(driver, 'open_sorfile', { path: missing }).catch((error) => error.message)
    assert.deepEqual(await loadErrors(driver), { [missing]: `open_sorfile: ${openError}` }, 'the error the Open button gives')
    await driver.executeScript('window.__traceloom.store.dismissLoadError(arguments[0])', missing)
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

  test('a dropped folder names in the file list each path inside it that could not be read, and why', async () => {
    const folder = tempDir('traceloom-drop-unreadable-')
    const readable = copyCorpusFile('grandway_11.SOR', folder)
    const loop = join(folder, 'loop')
    symlinkSync('loop', loop)
    const before = await listedPaths(driver)
    await simulateDrop(driver, [folder])
    await waitForListed(driver, [...before, readable], 'the readable trace opened')
    await driver.wait(async () => loop in (await loadErrors(driver)), waitMs, 'the link loop reported')
    assert.equal((await loadErrors(driver))[loop], 'open_sorfile: Failed to open provided file: symbolic link loop')
    await driver.executeScript('window.__traceloom.store.dismissLoadError(arguments[0])', loop)
  })

  test('files and a folder dragged from another application show the drop hint, then open when dropped', async () => {
    const folder = tempDir('traceloom-gtkdrop-')
    const inFolder = copyCorpusFile('JDSU_MTS6000_1550_G.sor', folder)
    writeFileSync(join(folder, 'readme.txt'), 'not a trace')
    const loose = copyCorpusFile('grandway_1550_50ns_2km.sor', tempDir('traceloom-gtkdrop-'))
    const before = await listedPaths(driver)
    const xdotool = (...args) =>
      execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: app.display }, encoding: 'utf8' }).trim()
    const source = launchProgram(buildDragSource(), [pathToFileURL(folder).href, pathToFileURL(loose).href], {
      display: app.display,
    })
    try {
      await driver.wait(async () => {
        try {
          return xdotool('search', '--onlyvisible', '--name', '^drag source$') !== ''
        } catch {
          return false // not shown yet
        }
      }, waitMs, 'the drag source shown')
      const [x, y] = xdotool('search', '--onlyvisible', '--name', '^Traceloom$', 'getwindowgeometry', '--shell')
        .match(/X=(\d+)\s+Y=(\d+)/)
        .slice(1)
        .map(Number)
      xdotool('mousemove', '1100', '200')
      await driver.sleep(200)
      xdotool('mousedown', '1')
      // Moved in steps, as a hand would: GTK starts a drag once the pointer has left the threshold.
      for (const step of [1090, 1060, 1000, 900, 800, 600, x + 400]) {
        xdotool('mousemove', String(step), String(y + 250))
        await driver.sleep(150)
      }
      await driver.wait(
        () => driver.executeScript('return document.querySelector(".drop-indicator") !== null'),
        waitMs,
        'the drop hint shown while files are over the window',
      )
      xdotool('mouseup', '1')
      await waitForListed(driver, [...before, inFolder, loose], 'the dropped folder and file opened')
      assert.equal(await driver.executeScript('return document.querySelector(".drop-indicator")'), null)
      assert.equal(await driver.getCurrentUrl(), 'traceloom://localhost/', 'the view stayed on the page')
    } finally {
      source.kill('SIGKILL')
    }
  })

  // Choosing a folder by typing its path does not get through the folder chooser under xdotool
  // (the location bar keeps the keys), so the choice itself goes through answerNextFolderDialog
  // below; this shows that the real chooser opens in folder mode and that cancelling answers null.
  test('the real folder dialog opens, and cancelling it answers nothing', async () => {
    const xdotool = (...args) =>
      execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: app.display }, encoding: 'utf8' }).trim()
    await driver.executeScript(
      `window.__folderAnswer = 'pending'
       window.webkit.messageHandlers.dialog.postMessage(JSON.stringify({ kind: 'folder' }))
         .then((answer) => { window.__folderAnswer = answer }, (error) => { window.__folderAnswer = 'error: ' + error.message })`,
    )
    let dialog = ''
    await driver.wait(() => {
      try {
        dialog = xdotool('search', '--onlyvisible', '--name', '^Open Folder$').split('\n')[0]
        return true
      } catch {
        return false // not shown yet
      }
    }, waitMs, 'the folder dialog shown')
    xdotool('windowfocus', '--sync', dialog)
    xdotool('key', 'Escape')
    await driver.wait(async () => (await driver.executeScript('return window.__folderAnswer')) !== 'pending', waitMs, 'the dialog answered')
    assert.equal(await driver.executeScript('return window.__folderAnswer'), 'null')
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
