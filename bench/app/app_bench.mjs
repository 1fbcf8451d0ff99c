// The app benchmark: the real window under Xvfb, 100 real traces opened through the Open dialog,
// the figures a user meets as the median of a few runs. It measures, it never fails on a goal.
//
//   node bench/app/app_bench.mjs [--runs N] [--files N] [--json PATH]
//
// The app is build/traceloom, or TRACELOOM_BINARY. Progress goes to standard error, the table to
// standard output, and with --json every run's figures and the medians to PATH.
import { rmSync, writeFileSync } from 'node:fs'
import { loadavg } from 'node:os'
import { parseArgs } from 'node:util'
import { appBinary } from '../../e2e/harness.mjs'
import { summarize, tableText } from './report.mjs'
import { exportCount, runSession } from './session.mjs'
import { corpusTraces, makeTraceSet } from './trace_set.mjs'

const usage = 'usage: scripts/bench app [--runs N] [--files N] [--json PATH]'

function options() {
  const { values } = parseArgs({
    options: { runs: { type: 'string', default: '3' }, files: { type: 'string', default: '100' }, json: { type: 'string' } },
  })
  const runs = Number(values.runs)
  const files = Number(values.files)
  if (!Number.isInteger(runs) || runs < 1 || !Number.isInteger(files) || files < corpusTraces.length) {
    throw new Error(`${usage}\n(--runs at least 1, --files at least ${corpusTraces.length})`)
  }
  return { runs, files, json: values.json }
}

const loadText = () => loadavg().map((load) => load.toFixed(2)).join(' ')

async function main() {
  const { runs, files, json } = options()
  const traceSet = makeTraceSet(files)
  const megabytes = traceSet.bytes / 1e6
  const log = (text) => process.stderr.write(`${text}\n`)
  log(`app: ${appBinary}`)
  log(`${files} traces, ${megabytes.toFixed(1)} MB, in ${traceSet.folder}`)
  const results = []
  try {
    for (let run = 1; run <= runs; run++) {
      const loadAtStart = loadText()
      log(`run ${run} of ${runs} (load average ${loadAtStart})`)
      const figures = await runSession(traceSet, (text) => log(`  ${text}`))
      results.push({ ...figures, loadAtStart, loadAtEnd: loadText() })
    }
  } finally {
    rmSync(traceSet.folder, { recursive: true, force: true })
  }
  const summary = summarize(results)
  process.stdout.write(`${files} traces (${megabytes.toFixed(1)} MB), ${exportCount} exports of the largest trace (PNG and PDF in turn), median of ${runs} runs\n`)
  process.stdout.write(`load average (1, 5, 15 min) at each run's start: ${results.map((run) => run.loadAtStart).join(' | ')}\n`)
  process.stdout.write(`${tableText(summary)}\n`)
  if (json) {
    writeFileSync(json, `${JSON.stringify({ app: appBinary, files, bytes: traceSet.bytes, runs: results, summary }, null, 2)}\n`)
  }
}

main().catch((error) => {
  process.stderr.write(`${error.message ?? error}\n`)
  process.exit(1)
})
