// The report's values, taken from the current file's decoded record in its raw units.
import type { DateTime } from 'luxon'
import { eventDistanceMetres, fibreEndEvent, keyEventValue } from '../rules/events'
import { acquisitionTimeText, formatFixed, hasText, MISSING } from '../rules/text'
import type { FixedParametersBlock, SORFile } from '../rules/types'

export interface ReportFields {
  cable: string
  fibre: string
  origin: string
  termination: string
  operator: string
  acquired: string
  wavelength: string
  pulseWidth: string
  range: number | null // metres
  averagingTime: string
  indexOfRefraction: string
  scatter: string
  supplier: string
  mainframe: string
  mainframeSerial: string
  module: string
  moduleSerial: string
  linkLoss: string
  linkReturnLoss: string
  fibreEnd: number | null // metres
  eventCount: number
}

function textOrMissing(value: string | null | undefined): string {
  return hasText(value) ? value : MISSING
}

function fixedOrMissing(value: number | null | undefined, divisor: number, decimals: number): string {
  return value == null ? MISSING : (value / divisor).toFixed(decimals)
}

function textOrEmpty(value: number | string | null | undefined): string {
  return value == null ? '' : String(value)
}

// Local time with its offset from UTC, e.g. "2024-03-05 14:07 UTC+0100"; a zero stamp is missing.
export function acquiredText(fixed: FixedParametersBlock | null | undefined): string {
  return acquisitionTimeText(fixed, "yyyy-LL-dd HH:mm 'UTC'ZZZ") ?? MISSING
}

// The moment the report is output, e.g. "2024-03-05 14:07".
export function outputTimeText(now: DateTime): string {
  return now.toFormat('yyyy-LL-dd HH:mm')
}

export function reportFields(record: SORFile | null | undefined): ReportFields | null {
  if (record == null) return null
  const general = record.general_parameters
  const supplier = record.supplier_parameters
  const fixed = record.fixed_parameters
  const keyEvents = record.key_events
  const last = keyEvents?.last_key_event
  const end = fibreEndEvent(record)
  return {
    cable: textOrMissing(general?.cable_id),
    fibre: textOrMissing(general?.fiber_id),
    origin: textOrMissing(general?.originating_location),
    termination: textOrMissing(general?.terminating_location),
    operator: textOrMissing(general?.operator),
    acquired: acquiredText(fixed),
    wavelength: fixed == null ? '' : String(fixed.actual_wavelength / 10),
    pulseWidth: textOrEmpty(fixed?.pulse_widths_used?.[0]),
    range: fixed == null ? null : eventDistanceMetres(record, fixed.acquisition_range),
    averagingTime: textOrEmpty(fixed?.averaging_time),
    indexOfRefraction: fixedOrMissing(fixed?.group_index, 100000, 5),
    scatter: fixedOrMissing(fixed?.backscatter_coefficient, 10, 1),
    supplier: supplier?.supplier_name ?? '',
    mainframe: supplier?.otdr_mainframe_id ?? '',
    mainframeSerial: supplier?.otdr_mainframe_sn ?? '',
    module: supplier?.optical_module_id ?? '',
    moduleSerial: supplier?.optical_module_sn ?? '',
    linkLoss: formatFixed(keyEventValue(last?.end_to_end_loss), 3),
    linkReturnLoss: formatFixed(keyEventValue(last?.optical_return_loss), 2),
    // The fibre end event's distance, not a ghost listed past it.
    fibreEnd: end == null ? null : eventDistanceMetres(record, end.event_propogation_time),
    eventCount: keyEvents == null ? 0 : keyEvents.key_events.length + (last == null ? 0 : 1),
  }
}

// One piece of equipment: its name and, when it has one, its serial, "FTBx-730D-SM3 (S/N 1882155)".
function namedWithSerial(name: string, serial: string): string {
  return [name, hasText(serial) ? `(S/N ${serial.trim()})` : '']
    .map((part) => part.trim())
    .filter((part) => part !== '')
    .join(' ')
}

// "ACME M1 (S/N 123) / X2 (S/N 9)": the supplier and mainframe, then the module, each with its
// serial; a part that holds only blanks is left out with its separator, so that the line never
// carries stray blanks or a lone "/". Empty when the trace names no equipment at all.
export function equipmentText(fields: ReportFields): string {
  const mainframe = [fields.supplier.trim(), namedWithSerial(fields.mainframe, fields.mainframeSerial)]
  const module = namedWithSerial(fields.module, fields.moduleSerial)
  return [mainframe.filter((part) => part !== '').join(' '), module].filter((part) => part !== '').join(' / ')
}
