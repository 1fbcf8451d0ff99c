// The benchmark's set of real traces: the revision-2 files of tests/corpus/ copied, in turn, to
// numbered names in a fresh temporary folder, as a technician's folder of one cable's fibres.
import { copyFileSync, statSync } from 'node:fs'
import { join } from 'node:path'
import { corpusFile, tempDir } from '../../e2e/harness.mjs'

// The order matters: the first three copies are the files the benchmark clicks, so they are in
// the list's first rows. The third is the corpus trace with the most samples.
export const corpusTraces = [
  'EXFO_FTB7400_1550_U.SOR',
  'JDSU_MTS6000_1310_G.sor',
  'grandway_11.SOR',
  'EXFO_FTB7400_1625_U.SOR',
  'JDSU_MTS6000_1550_G.sor',
  'grandway_1550_50ns_2km.sor',
  'grandway_File_0003.sor',
  'sample1310_lowDR.sor',
]

export const firstTraceIndex = 0
export const anotherTraceIndex = 1
export const largestTraceIndex = 2

// "007-grandway_11.SOR": the number keeps every name distinct and the list in the order opened.
function copyName(index, source) {
  return `${String(index + 1).padStart(3, '0')}-${source}`
}

// Copies `count` traces into a new folder; returns their paths in order and their bytes in all.
export function makeTraceSet(count) {
  const folder = tempDir('traceloom-bench-')
  const paths = []
  let bytes = 0
  for (let index = 0; index < count; index++) {
    const source = corpusTraces[index % corpusTraces.length]
    const path = join(folder, copyName(index, source))
    copyFileSync(corpusFile(source), path)
    bytes += statSync(path).size
    paths.push(path)
  }
  return { folder, paths, bytes }
}
