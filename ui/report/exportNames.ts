// What the save dialog offers for each export: the default file name and the one filter.
import { baseName } from '../rules/text'
import type { DialogFilter } from '../bridge'

export type ExportKind = 'png' | 'pdf' | 'csv'

export const exportFilters: Record<ExportKind, DialogFilter> = {
  png: { name: 'PNG image', extensions: ['png'] },
  pdf: { name: 'PDF document', extensions: ['pdf'] },
  csv: { name: 'CSV file', extensions: ['csv'] },
}

// "Span7.SOR" gives "Span7-report.png"; a name without ".sor" is kept whole.
export function defaultExportName(path: string, kind: ExportKind): string {
  const stem = baseName(path).replace(/\.sor$/i, '')
  return `${stem}-report.${kind}`
}
