// The cable benchmark: the real window under Xvfb showing the traces table, a whole cable of
// fibres shot from both ends opened as one folder, the figures a technician meets as the median
// of a few runs. It measures, it never fails on a goal.
//
//   node bench/app/cable_bench.mjs [--runs N] [--fibres N] [--json PATH]
//
// The app is build/traceloom, or TRACELOOM_BINARY. Progress goes to standard error, the table to
// standard output, and with --json every run's figures and the medians to PATH.
import { rmSync, writeFileSync } from 'node:fs'
import { loadavg } from 'node:os'
import { parseArgs } from 'node:util'
import { appBinary } from '../../e2e/harness.mjs'
import { cableRows } from './cable_figures.mjs'
import { cableExportCount, runCableSession } from './cable_session.mjs'
import { cableFibres, makeCableSet } from './cable_set.mjs'
import { summarize, tableText } from './report.mjs'

const usage = 'usage: scripts/bench app cable [--runs N] [--fibres N] [--json PATH]'

function options() {
  const { values } = parseArgs({
    options: { runs: { type: 'string', default: '3' }, fibres: { type: 'string', default: String(cableFibres) }, json: { type: 'string' } },
  })
  const runs = Number(values.runs)
  const fibres = Number(values.fibres)
  // The batch is cancelled after ten pages, which a cable of a few fibres would not reach.
  if (!Number.isInteger(runs) || runs < 1 || !Number.isInteger(fibres) || fibres < 20 || fibres > 9999) {
    throw new Error(`${usage}\n(--runs at least 1, --fibres from 20 to 9999)`)
  }
  return { runs, fibres, json: values.json }
}

const loadText = () => loadavg().map((load) => load.toFixed(2)).join(' ')

async function main() {
  const { runs, fibres, json } = options()
  const cableSet = makeCableSet(fibres)
  const megabytes = cableSet.bytes / 1e6
  const log = (text) => process.stderr.write(`${text}\n`)
  log(`app: ${appBinary}`)
  log(`${cableSet.paths.length} traces of ${fibres} fibres, ${megabytes.toFixed(1)} MB, in ${cableSet.folder}`)
  const results = []
  try {
    for (let run = 1; run <= runs; run++) {
      const loadAtStart = loadText()
      log(`run ${run} of ${runs} (load average ${loadAtStart})`)
      const figures = await runCableSession(cableSet, fibres, (text) => log(`  ${text}`))
      results.push({ ...figures, loadAtStart, loadAtEnd: loadText() })
    }
  } finally {
    rmSync(cableSet.folder, { recursive: true, force: true })
  }
  const summary = summarize(results, cableRows(results))
  process.stdout.write(
    `${cableSet.paths.length} traces (${megabytes.toFixed(1)} MB) in ${fibres} pair lines, ${cableExportCount} exports of the largest trace (PNG and PDF in turn), median of ${runs} runs\n`,
  )
  process.stdout.write(`load average (1, 5, 15 min) at each run's start: ${results.map((run) => run.loadAtStart).join(' | ')}\n`)
  process.stdout.write(`${tableText(summary)}\n`)
  if (json) {
    writeFileSync(json, `${JSON.stringify({ app: appBinary, fibres, traces: cableSet.paths.length, bytes: cableSet.bytes, runs: results, summary }, null, 2)}\n`)
  }
}

main().catch((error) => {
  // WebDriver's errors may come without a message: their name tells what failed.
  process.stderr.write(`${error.name ?? 'Error'}: ${error.message ?? error}\n`)
  process.exit(1)
})
