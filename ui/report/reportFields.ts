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

// "ACME M1 (S/N 123) / X2(S/N 9)": supplier and mainframe always, each serial and the module
// only when it holds more than blanks; all empty leaves the two blanks.
export function equipmentText(fields: ReportFields): string {
  let text = `${fields.supplier} ${fields.mainframe} `
  if (hasText(fields.mainframeSerial)) text += `(S/N ${fields.mainframeSerial})`
  if (hasText(fields.module)) text += ` / ${fields.module}`
  if (hasText(fields.moduleSerial)) text += `(S/N ${fields.moduleSerial})`
  return text
}
