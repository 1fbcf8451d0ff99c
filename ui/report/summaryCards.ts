// The texts of the trace summary cards shown on screen for the current file. Unlike the report,
// the cards show an empty field as nothing and a zero time stamp as the epoch's start.
import { DateTime } from 'luxon'
import { eventDistanceMetres, fibreEndEvent, keyEventValue } from '../rules/events'
import type { DistanceSettings } from '../rules/settings'
import { formatDistance, MISSING } from '../rules/text'
import type { FixedParametersBlock, LastKeyEvent, SORFile } from '../rules/types'

// Thousandths of a dB in their shortest decimal form: 4321 reads 4.321, 4300 reads 4.3.
function shortestDb(thousandths: number): string {
  const db = keyEventValue(thousandths)
  return db == null ? MISSING : String(db)
}

export function endToEndLossText(settings: DistanceSettings, record: SORFile, last: LastKeyEvent): string {
  const from = formatDistance(settings, eventDistanceMetres(record, last.end_to_end_marker_position_1))
  const to = formatDistance(settings, eventDistanceMetres(record, last.end_to_end_marker_position_2))
  return `${shortestDb(last.end_to_end_loss)} dB (${from} – ${to})`
}

export function returnLossText(last: LastKeyEvent): string {
  return `${shortestDb(last.optical_return_loss)} dB`
}

// The fibre end event's distance: an event listed past it, such as a ghost reflection, is not the end.
export function fibreEndText(settings: DistanceSettings, record: SORFile): string {
  const end = fibreEndEvent(record)
  return formatDistance(settings, end == null ? null : eventDistanceMetres(record, end.event_propogation_time))
}

export interface CardLine {
  label: string
  value: string
}

export interface ParameterCard {
  title: string
  lines: CardLine[]
}

// The acquisition time in the system locale's long form, with month name and short zone name.
export function timestampText(stamp: number): string {
  return DateTime.fromSeconds(stamp).toLocaleString(DateTime.DATETIME_FULL)
}

function basicInformation(settings: DistanceSettings, record: SORFile, fixed: FixedParametersBlock): CardLine[] {
  return [
    { label: 'Wavelength: ', value: `${fixed.actual_wavelength / 10} nm` },
    { label: 'Pulsewidth: ', value: `${fixed.pulse_widths_used[0] ?? ''} ns` },
    { label: 'Range: ', value: formatDistance(settings, eventDistanceMetres(record, fixed.acquisition_range)) },
    { label: 'Averaging Time: ', value: `${fixed.averaging_time} s` },
    { label: 'Timestamp: ', value: timestampText(fixed.date_time_stamp) },
  ]
}

// The three "Test Parameters" cards; shown only for a record that has every block they read.
export function parameterCards(settings: DistanceSettings, record: SORFile): ParameterCard[] {
  const fixed = record.fixed_parameters
  const general = record.general_parameters
  const supplier = record.supplier_parameters
  if (fixed == null || general == null || supplier == null) return []
  return [
    { title: 'Basic Information', lines: basicInformation(settings, record, fixed) },
    {
      title: 'Context',
      lines: [
        { label: 'Operator: ', value: general.operator },
        { label: 'Fiber ID: ', value: general.fiber_id },
        { label: 'Cable ID: ', value: general.cable_id },
        { label: 'Originating: ', value: general.originating_location },
        { label: 'Terminating: ', value: general.terminating_location },
      ],
    },
    {
      title: 'Test Equipment',
      lines: [
        { label: 'Optical Module: ', value: supplier.optical_module_id },
        { label: 'Serial Number: ', value: supplier.optical_module_sn },
        { label: 'Mainframe: ', value: supplier.otdr_mainframe_id },
        { label: 'Supplier: ', value: supplier.supplier_name },
      ],
    },
  ]
}
