import { acquisitionTimeText, wavelengthText } from '../rules/text'
import type { SORFile } from '../rules/types'

/** The file list's second line: "2024-03-05 14:07 · 1310nm", either part alone, or empty. */
export function fileDescription(record: SORFile | undefined): string {
  const fixed = record?.fixed_parameters
  return [acquisitionTimeText(fixed, 'yyyy-LL-dd HH:mm'), wavelengthText(fixed)]
    .filter((part) => part !== undefined)
    .join(' · ')
}
