// Real pointer input on the app's display, through xdotool: the X server's own button presses,
// which reach the page as a user's would. WebDriver's wheel actions cannot stand for a wheel in
// this web view: they do not add up (a second turn leaves the box where the first did).
import { execFileSync } from 'node:child_process'
import { setTimeout as sleep } from 'node:timers/promises'

// X's button for a wheel notch downwards.
const wheelDown = '5'
const pointerTimeoutMs = 5_000

function xdotool(display, ...args) {
  return execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' })
}

// The app's window on the display (the only one shown there): its position and size in pixels.
function windowGeometry(display) {
  const [window] = xdotool(display, 'search', '--onlyvisible', '--name', '.').trim().split('\n')
  if (!window) throw new Error(`no window shown on display ${display}`)
  const fields = Object.fromEntries(
    xdotool(display, 'getwindowgeometry', '--shell', window)
      .trim()
      .split('\n')
      .map((line) => line.split('=')),
  )
  return { x: Number(fields.X), y: Number(fields.Y), width: Number(fields.WIDTH), height: Number(fields.HEIGHT) }
}

// Moves the pointer to the middle of the page's element `selector`, scrolled into view, and
// waits for the page to see it there. The page fills the app's window (no other part of the window is a web view's),
// so its coordinates are the window's.
export async function pointAt(driver, display, selector) {
  const window = windowGeometry(display)
  const [x, y, width, height] = await driver.executeScript(
    `const element = document.querySelector(arguments[0])
     element.scrollIntoView({ block: 'nearest', behavior: 'instant' })
     const box = element.getBoundingClientRect()
     window.__pointer = null
     window.addEventListener('mousemove', (move) => { window.__pointer = [move.clientX, move.clientY] }, { capture: true })
     return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2), window.innerWidth, window.innerHeight]`,
    selector,
  )
  if (width !== window.width || height !== window.height) {
    throw new Error(`the page (${width}×${height}) does not fill the window (${window.width}×${window.height})`)
  }
  xdotool(display, 'mousemove', String(window.x + x), String(window.y + y))
  const deadline = Date.now() + pointerTimeoutMs
  for (;;) {
    const seen = await driver.executeScript('return window.__pointer')
    if (seen !== null && Math.abs(seen[0] - x) <= 1 && Math.abs(seen[1] - y) <= 1) return
    if (Date.now() > deadline) throw new Error(`the page did not see the pointer at ${x}, ${y} (last seen at ${seen})`)
    await sleep(20)
  }
}

/** Turns the wheel `notches` notches down, one every `intervalMs`, wherever the pointer is. */
export function turnWheelDown(display, notches, intervalMs) {
  xdotool(display, 'click', '--repeat', String(notches), '--delay', String(intervalMs), wheelDown)
}
