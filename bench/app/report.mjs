// The benchmark's figures: each the median over the runs, beside its goal, as a table and as JSON.

// The median of the values taken; null when no run took one.
export function median(values) {
  const sorted = values.filter((value) => value !== null).sort((a, b) => a - b)
  if (sorted.length === 0) return null
  const middle = Math.floor(sorted.length / 2)
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2
}

/** The median of one field over the exports of one kind ('png' or 'pdf'). */
export const medianOfKind = (exports, kind, field) => median(exports.filter((done) => done.kind === kind).map((done) => done[field]))

// One row per figure: how to read it from a run (null: not taken in that run), its unit and its
// goal (null: shown for context). `withinGoal` takes the figure's median and every figure's median.
// These are the 100-trace benchmark's; the cable benchmark has its own (cable_figures.mjs).
const appRows = [
  { key: 'openListedMs', label: 'click Open → every file listed', unit: 'ms', read: (run) => run.open.listedMs, goal: null },
  {
    key: 'openFirstChartMs',
    label: 'open + click first file → chart drawn',
    unit: 'ms',
    read: (run) => (run.chart.first === null ? null : run.open.listedMs + run.chart.first),
    goal: '≤ 2000 ms',
    withinGoal: (value) => value <= 2000,
  },
  {
    key: 'openFrameGapMs',
    label: 'longest frame gap while opening',
    unit: 'ms',
    read: (run) => run.open.longestFrameGapMs,
    goal: '≤ 100 ms',
    withinGoal: (value) => value <= 100,
  },
  { key: 'openFrames', label: 'frames drawn while opening', unit: '', read: (run) => run.open.framesDrawn, goal: null },
  { key: 'chartFirstMs', label: 'click first file → chart drawn', unit: 'ms', read: (run) => run.chart.first, goal: '≤ 100 ms', withinGoal: (value) => value <= 100 },
  { key: 'chartAnotherMs', label: 'click another file → chart drawn', unit: 'ms', read: (run) => run.chart.another, goal: '≤ 100 ms', withinGoal: (value) => value <= 100 },
  { key: 'chartLargestMs', label: 'click largest trace → chart drawn', unit: 'ms', read: (run) => run.chart.largest, goal: '≤ 100 ms', withinGoal: (value) => value <= 100 },
  { key: 'rssBeforeMb', label: 'web process RSS before opening', unit: 'MB', read: (run) => run.memory.before.rssMb, goal: null },
  { key: 'pssBeforeMb', label: 'web process PSS before opening', unit: 'MB', read: (run) => run.memory.before.pssMb, goal: null },
  { key: 'rssOpenMb', label: 'web process RSS after opening', unit: 'MB', read: (run) => run.memory.open.rssMb, goal: '≤ 350 MB', withinGoal: (value) => value <= 350 },
  { key: 'pssOpenMb', label: 'web process PSS after opening', unit: 'MB', read: (run) => run.memory.open.pssMb, goal: '≤ 350 MB', withinGoal: (value) => value <= 350 },
  {
    key: 'rssClosedMb',
    label: 'web process RSS after closing all',
    unit: 'MB',
    read: (run) => run.memory.closed.rssMb,
    goal: '≤ +10 % of before',
    withinGoal: (value, all) => value <= all.rssBeforeMb * 1.1,
  },
  {
    key: 'pssClosedMb',
    label: 'web process PSS after closing all',
    unit: 'MB',
    read: (run) => run.memory.closed.pssMb,
    goal: '≤ +10 % of before',
    withinGoal: (value, all) => value <= all.pssBeforeMb * 1.1,
  },
  { key: 'nativeRssBeforeMb', label: 'native RSS before opening', unit: 'MB', read: (run) => run.memory.before.nativeRssMb, goal: null },
  { key: 'nativeRssOpenMb', label: 'native RSS after opening', unit: 'MB', read: (run) => run.memory.open.nativeRssMb, goal: null },
  {
    key: 'nativeRssClosedMb',
    label: 'native RSS after closing all',
    unit: 'MB',
    read: (run) => run.memory.closed.nativeRssMb,
    goal: '≤ +10 % of before',
    withinGoal: (value, all) => value <= all.nativeRssBeforeMb * 1.1,
  },
  {
    key: 'rssFirstExportMb',
    label: 'web process RSS after export 1',
    unit: 'MB',
    read: (run) => run.memory.firstExport.rssMb,
    goal: null,
  },
  { key: 'rssLastExportMb', label: 'web process RSS after export 20', unit: 'MB', read: (run) => run.memory.lastExport.rssMb, goal: null },
  {
    key: 'rssExportGrowthMb',
    label: 'RSS growth from export 1 to 20',
    unit: 'MB',
    read: (run) => run.memory.lastExport.rssMb - run.memory.firstExport.rssMb,
    goal: 'no growth (≤ 10 % of export 1)',
    withinGoal: (value, all) => value <= all.rssFirstExportMb * 0.1,
  },
  { key: 'pngMs', label: 'PNG export, click → saved', unit: 'ms', read: (run) => medianOfKind(run.exports, 'png', 'savedMs'), goal: '≤ 1000 ms', withinGoal: (value) => value <= 1000 },
  {
    key: 'pngFrameGapMs',
    label: 'longest frame gap during PNG export',
    unit: 'ms',
    read: (run) => medianOfKind(run.exports, 'png', 'longestFrameGapMs'),
    goal: '≤ 200 ms',
    withinGoal: (value) => value <= 200,
  },
  { key: 'pdfMs', label: 'PDF export, click → saved', unit: 'ms', read: (run) => medianOfKind(run.exports, 'pdf', 'savedMs'), goal: '≤ 1500 ms', withinGoal: (value) => value <= 1500 },
  {
    key: 'pdfFrameGapMs',
    label: 'longest frame gap during PDF export',
    unit: 'ms',
    read: (run) => medianOfKind(run.exports, 'pdf', 'longestFrameGapMs'),
    goal: '≤ 200 ms',
    withinGoal: (value) => value <= 200,
  },
]

// The medians of every row, with each run's value and whether the goal is met.
export function summarize(runs, rows = appRows) {
  const medians = Object.fromEntries(rows.map((row) => [row.key, median(runs.map(row.read))]))
  return rows.map((row) => ({
    key: row.key,
    label: row.label,
    unit: row.unit,
    median: medians[row.key],
    runs: runs.map(row.read),
    goal: row.goal,
    met: row.withinGoal && medians[row.key] !== null ? row.withinGoal(medians[row.key], medians) : null,
  }))
}

function figureText(value, unit) {
  if (value === null) return '—'
  return `${value.toFixed(0)}${unit ? ` ${unit}` : ''}`
}

export function tableText(summary) {
  const lines = summary.map((row) => [
    row.label,
    figureText(row.median, row.unit),
    `(${row.runs.map((value) => (value === null ? '—' : value.toFixed(0))).join(', ')})`,
    row.goal ?? '',
    row.met === null ? '' : row.met ? 'met' : 'NOT MET',
  ])
  const header = ['figure (median of runs)', 'median', '(each run)', 'goal', '']
  const widths = header.map((title, column) => Math.max(title.length, ...lines.map((line) => line[column].length)))
  const format = (line) => line.map((cell, column) => cell.padEnd(widths[column])).join('  ').trimEnd()
  return [format(header), widths.map((width) => '-'.repeat(width)).join('  '), ...lines.map(format)].join('\n')
}
