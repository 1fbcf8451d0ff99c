// Small decoded records, traces and view settings for tests: every block present with plain
// values, each member overridable.
import { defaultViewSettings, type ViewSettings } from './settings'
import type {
  FixedParametersBlock,
  GeneralParametersBlock,
  KeyEvent,
  LastKeyEvent,
  SORFile,
  SupplierParametersBlock,
  TraceSamples,
} from './types'

// 100000 units of 100 ps at group index 1.468 are 2042.18 m.
export const groupIndex = 146800

export function keyEvent(fields: Partial<KeyEvent> = {}): KeyEvent {
  return {
    event_number: 1,
    event_propogation_time: 0,
    attenuation_coefficient_lead_in_fiber: 0,
    event_loss: 0,
    event_reflectance: 0,
    event_code: '0F9999',
    loss_measurement_technique: '2P',
    marker_location_1: 0,
    marker_location_2: 0,
    marker_location_3: 0,
    marker_location_4: 0,
    marker_location_5: 0,
    comment: '',
    ...fields,
  }
}

export function lastKeyEvent(fields: Partial<LastKeyEvent> = {}): LastKeyEvent {
  return {
    ...keyEvent({ event_number: 2, event_code: '0E9999' }),
    end_to_end_loss: 0,
    end_to_end_marker_position_1: 0,
    end_to_end_marker_position_2: 0,
    optical_return_loss: 0,
    optical_return_loss_marker_position_1: 0,
    optical_return_loss_marker_position_2: 0,
    ...fields,
  }
}

export function fixedParameters(fields: Partial<FixedParametersBlock> = {}): FixedParametersBlock {
  return {
    date_time_stamp: 0,
    units_of_distance: 'mt',
    actual_wavelength: 15500,
    acquisition_offset: 0,
    acquisition_offset_distance: 0,
    total_n_pulse_widths_used: 1,
    pulse_widths_used: [100],
    data_spacing: [100000],
    n_data_points_for_pulse_widths_used: [1000],
    group_index: groupIndex,
    backscatter_coefficient: 802,
    number_of_averages: 0,
    averaging_time: 30,
    acquisition_range: 100000,
    acquisition_range_distance: 0,
    front_panel_offset: 0,
    noise_floor_level: 0,
    noise_floor_scale_factor: 0,
    power_offset_first_point: 0,
    loss_threshold: 0,
    reflectance_threshold: 0,
    end_of_fibre_threshold: 0,
    trace_type: 'ST',
    window_coordinate_1: 0,
    window_coordinate_2: 0,
    window_coordinate_3: 0,
    window_coordinate_4: 0,
    ...fields,
  }
}

export function generalParameters(fields: Partial<GeneralParametersBlock> = {}): GeneralParametersBlock {
  return {
    language_code: 'EN',
    cable_id: '',
    fiber_id: '',
    fiber_type: 652,
    nominal_wavelength: 1550,
    originating_location: '',
    terminating_location: '',
    cable_code: '',
    current_data_flag: 'BC',
    user_offset: 0,
    user_offset_distance: 0,
    operator: '',
    comment: '',
    ...fields,
  }
}

export function supplierParameters(fields: Partial<SupplierParametersBlock> = {}): SupplierParametersBlock {
  return {
    supplier_name: '',
    otdr_mainframe_id: '',
    otdr_mainframe_sn: '',
    optical_module_id: '',
    optical_module_sn: '',
    software_revision: '',
    other: '',
    ...fields,
  }
}

export function sorRecord(fields: Partial<SORFile> = {}): SORFile {
  return {
    map: { revision_number: 200, block_size: 0, block_count: 0, block_info: [] },
    general_parameters: generalParameters(),
    supplier_parameters: supplierParameters(),
    fixed_parameters: fixedParameters(),
    key_events: { number_of_key_events: 1, key_events: [], last_key_event: lastKeyEvent() },
    link_parameters: null,
    data_points: null,
    proprietary_blocks: [],
    checksum: null,
    ...fields,
  }
}

/** A sample as tests write traces: distance in metres, level in dB. */
export type GraphPoint = [number, number]

// The samples of evenly spaced points, starting at 0 m; throws for any other spacing, which no
// trace can have.
export function traceSamples(points: readonly GraphPoint[]): TraceSamples {
  const step = points.length > 1 ? points[1][0] : 0
  points.forEach(([distance], i) => {
    if (distance !== i * step) throw new Error(`point ${i} lies at ${distance} m, not at ${i * step} m`)
  })
  return { step, levels: Float64Array.from(points, ([, level]) => level) }
}

// A straight trace from (0 m, startDb) falling by dbPerKm, one sample every 100 m.
export function straightTrace(lengthMetres: number, startDb: number, dbPerKm: number): GraphPoint[] {
  const points: GraphPoint[] = []
  for (let d = 0; d <= lengthMetres; d += 100) points.push([d, startDb - (d / 1000) * dbPerKm])
  return points
}

// The settings a run starts with, but for the given changes.
export function viewSettings(changes: Partial<ViewSettings> = {}): ViewSettings {
  return { ...defaultViewSettings(), ...changes }
}
