// The benchmark's whole cable: the four fibres of the cable sample (tests/corpus/cable/), shot
// from both ends, copied in turn to 288 fibres or more, ELMMIL0001…ELMMIL0288 one way and
// MILELM0001…MILELM0288 the other, so that every copy pairs with its own return shot.
//
//   node bench/app/cable_set.mjs [FIBRES] [FOLDER]   writes the set and prints its folder
//
// Each copy's fibre ID is rewritten as well as its name: traces pair by fibre ID first, and 72
// copies sharing "ELMMIL0001" would each have too many candidates to pair.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { pathToFileURL } from 'node:url'
import { corpusFile, tempDir } from '../../e2e/harness.mjs'

export const cableFibres = 288
const sampleFibres = 4
const directions = [
  { from: 'ELM', to: 'MIL' },
  { from: 'MIL', to: 'ELM' },
]

const fibreId = (direction, fibre) => `${direction.from}${direction.to}${String(fibre).padStart(4, '0')}`

// The sample's fibre ID as its bytes stand in the file, replaced by one of the same length, so
// that no block moves. The files' checksums are not checked when they are read.
function renamed(bytes, from, to) {
  const needle = Buffer.from(from, 'latin1')
  const at = bytes.indexOf(needle)
  if (at < 0 || bytes.indexOf(needle, at + 1) >= 0) throw new Error(`${from} is not stated exactly once in its file`)
  const copy = Buffer.from(bytes)
  copy.write(to, at, 'latin1')
  return copy
}

/**
 * Writes `fibres` fibres shot from both ends into `folder` (a new temporary folder by default):
 * the ELM→MIL shots first, then MIL→ELM. Returns the folder, the paths in that order and their
 * bytes in all.
 */
export function makeCableSet(fibres = cableFibres, folder = tempDir('traceloom-cable-')) {
  mkdirSync(folder, { recursive: true })
  const samples = directions.map((direction) =>
    Array.from({ length: sampleFibres }, (_, index) => readFileSync(corpusFile(`cable/${fibreId(direction, index + 1)}_1550.sor`))),
  )
  const paths = []
  let bytes = 0
  for (const [side, direction] of directions.entries()) {
    for (let fibre = 1; fibre <= fibres; fibre++) {
      const sample = (fibre - 1) % sampleFibres
      const id = fibreId(direction, fibre)
      const copy = renamed(samples[side][sample], fibreId(direction, sample + 1), id)
      const path = join(folder, `${id}_1550.sor`)
      writeFileSync(path, copy)
      paths.push(path)
      bytes += copy.length
    }
  }
  return { folder, paths, bytes }
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const fibres = process.argv[2] === undefined ? cableFibres : Number(process.argv[2])
  if (!Number.isInteger(fibres) || fibres < 1 || fibres > 9999) {
    process.stderr.write('usage: node bench/app/cable_set.mjs [FIBRES] [FOLDER]\n')
    process.exit(2)
  }
  const { folder, paths, bytes } = makeCableSet(fibres, process.argv[3])
  process.stdout.write(`${folder}\n`)
  process.stderr.write(`${paths.length} traces, ${(bytes / 1e6).toFixed(1)} MB\n`)
}
