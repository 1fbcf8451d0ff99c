// The records that cross from the native side, in their JSON form: raw integers in the
// file's units, snake_case names as the native side writes them, absent blocks as null. The
// page receives records without their raw data points and vendor bytes, which it never reads.

export interface BlockInfo {
  identifier: string
  revision_number: number
  size: number
}

export interface MapBlock {
  revision_number: number
  block_size: number
  block_count: number
  block_info: BlockInfo[]
}

export interface ProprietaryBlock {
  header: string
}

export interface ChecksumBlock {
  checksum: number
}

export interface FixedParametersBlock {
  date_time_stamp: number
  units_of_distance: string
  actual_wavelength: number
  acquisition_offset: number
  acquisition_offset_distance: number
  total_n_pulse_widths_used: number
  pulse_widths_used: number[]
  data_spacing: number[]
  n_data_points_for_pulse_widths_used: number[]
  group_index: number
  backscatter_coefficient: number
  number_of_averages: number
  averaging_time: number
  acquisition_range: number
  acquisition_range_distance: number
  front_panel_offset: number
  noise_floor_level: number
  noise_floor_scale_factor: number
  power_offset_first_point: number
  loss_threshold: number
  reflectance_threshold: number
  end_of_fibre_threshold: number
  trace_type: string
  window_coordinate_1: number
  window_coordinate_2: number
  window_coordinate_3: number
  window_coordinate_4: number
}

export interface DataPointsAtScaleFactor {
  n_points: number
  scale_factor: number
}

export interface DataPoints {
  number_of_data_points: number
  total_number_scale_factors_used: number
  scale_factors: DataPointsAtScaleFactor[]
}

export interface GeneralParametersBlock {
  language_code: string
  cable_id: string
  fiber_id: string
  fiber_type: number
  nominal_wavelength: number
  originating_location: string
  terminating_location: string
  cable_code: string
  current_data_flag: string
  user_offset: number
  user_offset_distance: number
  operator: string
  comment: string
}

export interface SupplierParametersBlock {
  supplier_name: string
  otdr_mainframe_id: string
  otdr_mainframe_sn: string
  optical_module_id: string
  optical_module_sn: string
  software_revision: string
  other: string
}

export interface KeyEvent {
  event_number: number
  event_propogation_time: number
  attenuation_coefficient_lead_in_fiber: number
  event_loss: number
  event_reflectance: number
  event_code: string
  loss_measurement_technique: string
  marker_location_1: number
  marker_location_2: number
  marker_location_3: number
  marker_location_4: number
  marker_location_5: number
  comment: string
}

/** The final event of a link: a key event plus the link's end-to-end figures. */
export interface LastKeyEvent extends KeyEvent {
  end_to_end_loss: number
  end_to_end_marker_position_1: number
  end_to_end_marker_position_2: number
  optical_return_loss: number
  optical_return_loss_marker_position_1: number
  optical_return_loss_marker_position_2: number
}

export interface KeyEvents {
  number_of_key_events: number
  /** Every event but the last one. */
  key_events: KeyEvent[]
  last_key_event: LastKeyEvent
}

export interface Landmark {
  landmark_number: number
  landmark_code: string
  landmark_location: number
  related_event_number: number
  gps_longitude: number
  gps_latitude: number
  fiber_correction_factor_lead_in_fiber: number
  sheath_marker_entering_landmark: number
  sheath_marker_leaving_landmark: number
  units_of_sheath_marks_leaving_landmark: string
  mode_field_diameter_leaving_landmark: number
  comment: string
}

export interface LinkParameters {
  number_of_landmarks: number
  landmarks: Landmark[]
}

export interface SORFile {
  map: MapBlock
  general_parameters: GeneralParametersBlock | null
  supplier_parameters: SupplierParametersBlock | null
  fixed_parameters: FixedParametersBlock | null
  key_events: KeyEvents | null
  link_parameters: LinkParameters | null
  data_points: DataPoints | null
  proprietary_blocks: ProprietaryBlock[]
  checksum: ChecksumBlock | null
}

/**
 * The plotted trace of one file: sample i lies at `i * step` metres with level `levels[i]` dB.
 * The distance is computed exactly as the native side computes it, so every figure derived from
 * it is the same wherever it is worked out.
 */
export interface TraceSamples {
  step: number
  levels: Float64Array
}

export interface Marker {
  distance_m: number
  tag: string
  note: string
  /** Whole seconds since the Unix epoch. */
  created_at: number
}

export interface Cursor {
  label: string
  distance_m: number
}

export interface Annotations {
  markers: Marker[]
  cursors: Cursor[]
}

export type DistanceUnit = 'm' | 'km' | 'ft' | 'mi'
