// The link-event table as CSV: a header row, one line per shown event, then the last key event.
import {
  attenuationUnitLabel,
  convertDistance,
  describeEventCode,
  eventDistanceMetres,
  keyEventSlope,
  keyEventValue,
} from '../rules/format'
import type { DistanceUnit, KeyEvent, LastKeyEvent, SORFile } from '../rules/types'

type CsvField = string | number | null | undefined

// Plain decimals for the table: a point, never a grouping mark; no value for a missing or
// non-finite number.
function plainFixed(value: number | null | undefined, decimals: number): string | null {
  return value != null && Number.isFinite(value) ? value.toFixed(decimals) : null
}

export function csvField(value: CsvField): string {
  if (value == null) return ''
  const text = String(value)
  return /[",\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text
}

function csvLine(fields: CsvField[]): string {
  return fields.map(csvField).join(',')
}

function eventFields(record: SORFile, event: KeyEvent | LastKeyEvent, unit: DistanceUnit): CsvField[] {
  const metres = eventDistanceMetres(record, event.event_propogation_time)
  return [
    event.event_number,
    plainFixed(convertDistance(metres, unit), 3),
    describeEventCode(event.event_code),
    plainFixed(keyEventValue(event.event_loss), 3),
    plainFixed(keyEventValue(event.event_reflectance), 2),
  ]
}

// The whole CSV text, ending in a line feed; null for a record without key events.
// `visibleEvents` are the record's events that pass the thresholds, in file order.
export function eventsCsv(record: SORFile, visibleEvents: KeyEvent[], unit: DistanceUnit): string | null {
  const keyEvents = record.key_events
  if (keyEvents == null) return null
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
    ...visibleEvents.map((event) =>
      csvLine([
        ...eventFields(record, event, unit),
        plainFixed(keyEventSlope(event, unit), 3),
      ]),
    ),
    csvLine([...eventFields(record, keyEvents.last_key_event, unit), null]),
  ]
  return lines.join('\n') + '\n'
}
