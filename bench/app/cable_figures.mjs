// The cable benchmark's figures, each beside its goal, as rows for report.mjs: how to read each
// from a run (null: not taken in that run), its unit and its goal (null: shown for context).
// Memory in MiB (2^20 bytes), the PDF in MB (10^6 bytes).
import { medianOfKind } from './report.mjs'

const longest = (values) => (values.length === 0 ? null : Math.max(...values))
const exportsOfKind = (run, kind) => run.exports.filter((done) => done.kind === kind)
const atMost = (limit) => (value) => value <= limit

// Rows for the lines' sort by each column the runs sorted by, in the table's order.
function sortRows(runs) {
  const columns = [...new Set(runs.flatMap((run) => run.sorts.map((sort) => sort.column)))]
  return columns.map((column) => ({
    key: `sort-${column}`,
    label: `  sort by ${column}`,
    unit: 'ms',
    read: (run) => run.sorts.find((sort) => sort.column === column)?.ms ?? null,
    goal: '≤ 100 ms',
    withinGoal: atMost(100),
  }))
}

/** Every row of the cable benchmark's table, given its runs (the columns sorted vary with the page). */
export function cableRows(runs) {
  return [
    {
      key: 'openCompleteMs',
      label: 'click Open folder → every line listed and analysed',
      unit: 'ms',
      read: (run) => run.open.completeMs,
      goal: '≤ 3000 ms',
      withinGoal: atMost(3000),
    },
    { key: 'openFrameGapMs', label: 'longest frame gap while opening', unit: 'ms', read: (run) => run.open.longestFrameGapMs, goal: '≤ 100 ms', withinGoal: atMost(100) },
    { key: 'openFrames', label: 'frames drawn while opening', unit: '', read: (run) => run.open.framesDrawn, goal: null },
    { key: 'rssBeforeMb', label: 'web process RSS before opening', unit: 'MiB', read: (run) => run.memory.before.rssMb, goal: null },
    { key: 'rssOpenMb', label: 'web process RSS after opening', unit: 'MiB', read: (run) => run.memory.open.rssMb, goal: '≤ 500 MiB', withinGoal: atMost(500) },
    { key: 'pssOpenMb', label: 'web process PSS after opening', unit: 'MiB', read: (run) => run.memory.open.pssMb, goal: '≤ 500 MiB', withinGoal: atMost(500) },
    { key: 'nativeRssOpenMb', label: 'native RSS after opening', unit: 'MiB', read: (run) => run.memory.open.nativeRssMb, goal: null },
    { key: 'keyboardMs', label: '↓ from the first line to the last', unit: 'ms', read: (run) => run.keyboard.ms, goal: null },
    { key: 'keyboardFrameGapMs', label: 'longest frame gap, ↓ through every line', unit: 'ms', read: (run) => run.keyboard.longestFrameGapMs, goal: '≤ 50 ms', withinGoal: atMost(50) },
    { key: 'wheelMs', label: 'wheel from the top to the end', unit: 'ms', read: (run) => run.wheel.ms, goal: null },
    { key: 'wheelFrameGapMs', label: 'longest frame gap, wheel to the end', unit: 'ms', read: (run) => run.wheel.longestFrameGapMs, goal: '≤ 50 ms', withinGoal: atMost(50) },
    {
      key: 'sortWorstMs',
      label: 'click a column title → new order shown, worst',
      unit: 'ms',
      read: (run) => longest(run.sorts.map((sort) => sort.ms)),
      goal: '≤ 100 ms',
      withinGoal: atMost(100),
    },
    ...sortRows(runs),
    { key: 'batchMs', label: 'Export all (PDF, CSVs, workbook) → all saved', unit: 'ms', read: (run) => run.batch.completeMs, goal: '≤ 30000 ms', withinGoal: atMost(30_000) },
    { key: 'batchFrameGapMs', label: 'longest frame gap during the batch', unit: 'ms', read: (run) => run.batch.longestFrameGapMs, goal: '≤ 100 ms', withinGoal: atMost(100) },
    { key: 'batchPdfMb', label: "the batch's PDF", unit: 'MB', read: (run) => run.batch.pdfBytes / 1e6, goal: '≤ 25 MB', withinGoal: atMost(25) },
    { key: 'cancelMs', label: 'click Cancel → progress bar gone', unit: 'ms', read: (run) => run.cancel.ms, goal: '≤ 200 ms', withinGoal: atMost(200) },
    { key: 'cancelWritten', label: 'files left by the cancelled batch', unit: '', read: (run) => run.cancel.written.length, goal: 'none', withinGoal: atMost(0) },
    {
      key: 'pngFrameGapMs',
      label: 'longest frame gap, any PNG export',
      unit: 'ms',
      read: (run) => longest(exportsOfKind(run, 'png').map((done) => done.longestFrameGapMs)),
      goal: '≤ 100 ms',
      withinGoal: atMost(100),
    },
    {
      key: 'pdfFrameGapMs',
      label: 'longest frame gap, any PDF export',
      unit: 'ms',
      read: (run) => longest(exportsOfKind(run, 'pdf').map((done) => done.longestFrameGapMs)),
      goal: '≤ 100 ms',
      withinGoal: atMost(100),
    },
    { key: 'pngMs', label: 'PNG export, click → saved', unit: 'ms', read: (run) => medianOfKind(run.exports, 'png', 'savedMs'), goal: null },
    { key: 'pdfMs', label: 'PDF export, click → saved', unit: 'ms', read: (run) => medianOfKind(run.exports, 'pdf', 'savedMs'), goal: null },
    { key: 'rssBeforeExportsMb', label: 'web process RSS before the exports', unit: 'MiB', read: (run) => run.memory.beforeExports.rssMb, goal: null },
    { key: 'rssLastExportMb', label: 'web process RSS after the exports', unit: 'MiB', read: (run) => run.memory.lastExport.rssMb, goal: null },
    {
      key: 'rssExportGrowthMb',
      label: 'RSS after the exports, above after opening',
      unit: 'MiB',
      read: (run) => run.memory.lastExport.rssMb - run.memory.open.rssMb,
      goal: '≤ 150 MiB',
      withinGoal: atMost(150),
    },
  ]
}
