// The named case tables in tests/cases/, which the page's tests and the native tests both run,
// so that a rule kept in both languages cannot drift. For tests only: it reads the source tree.
import { readFileSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

const folder = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../tests/cases')

/** The parsed table, read by its file name; throws, naming the file, when it cannot be read. */
export function readCaseTable<Table>(name: string): Table {
  const file = path.join(folder, name)
  let text: string
  try {
    text = readFileSync(file, 'utf8')
  } catch (error) {
    throw new Error(`cannot read the case table ${file}: ${String(error)}`)
  }
  return JSON.parse(text) as Table
}

/** The display thresholds a case names, under the names the native commands take them by. */
export interface CaseThresholds {
  loss_threshold_db?: number
  reflectance_threshold_db?: number
}
