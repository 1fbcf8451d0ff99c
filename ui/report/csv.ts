// The link-event table as CSV: a header row, one line per shown event, then the last key event.
import { linkEvents, type LinkEventSettings } from '../rules/linkEvents'
import type { SORFile } from '../rules/types'
import { attenuationUnitLabel, convertDistance } from '../rules/units'

export type CsvField = string | number | null | undefined

// Plain decimals for the table: a point, never a grouping mark; no value for a missing or
// non-finite number.
export function plainFixed(value: number | null | undefined, decimals: number): string | null {
  return value != null && Number.isFinite(value) ? value.toFixed(decimals) : null
}

export function csvField(value: CsvField): string {
  if (value == null) return ''
  const text = String(value)
  return /[",\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text
}

export function csvLine(fields: CsvField[]): string {
  return fields.map(csvField).join(',')
}

// The whole CSV text, ending in a line feed; null for a record without key events. The last
// key event has no slope.
export function eventsCsv(settings: LinkEventSettings, record: SORFile): string | null {
  const events = linkEvents(settings, record)
  if (events.length === 0) return null
  const unit = settings.distanceUnit
  const header = [
    'Event#',
    `Distance (${unit})`,
    'Type',
    'Loss (dB)',
    'Reflectance (dB)',
    `Slope (${attenuationUnitLabel(unit)})`,
  ]
  const lines = [
    csvLine(header),
    ...events.map((event) =>
      csvLine([
        event.number,
        plainFixed(convertDistance(event.distance_m, unit), 3),
        event.type,
        plainFixed(event.loss, 3),
        plainFixed(event.reflectance, 2),
        event.last ? null : plainFixed(event.slope, 3),
      ]),
    ),
  ]
  return lines.join('\n') + '\n'
}
