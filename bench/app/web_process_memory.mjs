// The memory of the app's web process and of the app itself, read from /proc: the app is the `traceloom` process shown
// on the benchmark's own display, and its web process is the WebKitWebProcess below it (possibly
// through a sandbox launcher).
import { readdirSync, readFileSync } from 'node:fs'

function readProc(pid, file) {
  try {
    return readFileSync(`/proc/${pid}/${file}`, 'latin1')
  } catch {
    return null // ended meanwhile, or not ours to read
  }
}

// Every live process as { pid, parent, name }; the name is the kernel's, cut to 15 characters.
function processes() {
  const found = []
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue
    const stat = readProc(entry, 'stat')
    if (stat === null) continue
    // pid (comm) state ppid ...: comm may hold blanks and parentheses, so split after the last ')'.
    const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'))
    const [state, parent] = stat.slice(stat.lastIndexOf(')') + 2).split(' ')
    if (state !== 'Z' && state !== 'X') found.push({ pid: Number(entry), parent: Number(parent), name })
  }
  return found
}

function shownOn(pid, display) {
  const environment = readProc(pid, 'environ')
  return environment !== null && environment.split('\0').includes(`DISPLAY=${display}`)
}

function descendants(all, root) {
  const below = []
  let generation = [root]
  while (generation.length > 0) {
    const parents = new Set(generation)
    generation = all.filter((process) => parents.has(process.parent)).map((process) => process.pid)
    below.push(...generation)
  }
  return below
}

function appProcess(all, display) {
  const app = all.find((process) => process.name === 'traceloom' && shownOn(process.pid, display))
  if (!app) throw new Error(`no traceloom process on display ${display}`)
  return app
}

// Pids of the web processes of the app on `display`; an error when there is none.
export function webProcessIds(display) {
  const all = processes()
  const app = appProcess(all, display)
  const names = new Map(all.map((process) => [process.pid, process.name]))
  const web = descendants(all, app.pid).filter((pid) => names.get(pid)?.startsWith('WebKitWebProces'))
  if (web.length === 0) throw new Error(`no WebKitWebProcess below traceloom (pid ${app.pid})`)
  return web
}

function kilobytes(text, field) {
  const match = new RegExp(`^${field}:\\s+(\\d+) kB$`, 'm').exec(text ?? '')
  return match ? Number(match[1]) : 0
}

// Resident and proportional set sizes in MB (2^20 bytes), summed over the web processes, and the
// resident set of the app's own (native) process, which holds the opened traces.
export function webProcessMemory(display) {
  let rssKb = 0
  let pssKb = 0
  for (const pid of webProcessIds(display)) {
    rssKb += kilobytes(readProc(pid, 'status'), 'VmRSS')
    pssKb += kilobytes(readProc(pid, 'smaps_rollup'), 'Pss')
  }
  const nativeRssKb = kilobytes(readProc(appProcess(processes(), display).pid, 'status'), 'VmRSS')
  return { rssMb: rssKb / 1024, pssMb: pssKb / 1024, nativeRssMb: nativeRssKb / 1024 }
}
