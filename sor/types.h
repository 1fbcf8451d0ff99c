// The decoded form of one SR-4731 revision-2 trace file.
//
// Every member keeps the file's raw units and the width and signedness of its
// field; members are declared in file order and their names are also the keys
// of the JSON form. The record owns all its texts and lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace traceloom::sor {

struct BlockInfo {
  std::string identifier;
  std::uint16_t revision_number = 0;
  std::int32_t size = 0;
};

struct MapBlock {
  std::uint16_t revision_number = 0;
  std::int32_t block_size = 0;
  std::int16_t block_count = 0;
  std::vector<BlockInfo> block_info;
};

// A block whose name the reader does not know, kept raw.
struct ProprietaryBlock {
  std::string header;  // the text that opens the block's own bytes
  std::vector<std::uint8_t> data;
};

struct ChecksumBlock {
  std::int16_t checksum = 0;
};

struct FixedParametersBlock {
  std::uint32_t date_time_stamp = 0;
  std::string units_of_distance;
  std::int16_t actual_wavelength = 0;
  std::int32_t acquisition_offset = 0;
  std::int32_t acquisition_offset_distance = 0;
  std::int16_t total_n_pulse_widths_used = 0;
  std::vector<std::int16_t> pulse_widths_used;
  std::vector<std::int32_t> data_spacing;
  std::vector<std::int32_t> n_data_points_for_pulse_widths_used;
  std::int32_t group_index = 0;
  std::int16_t backscatter_coefficient = 0;
  std::int32_t number_of_averages = 0;
  std::uint16_t averaging_time = 0;
  std::int32_t acquisition_range = 0;
  std::int32_t acquisition_range_distance = 0;
  std::int32_t front_panel_offset = 0;
  std::uint16_t noise_floor_level = 0;
  std::int16_t noise_floor_scale_factor = 0;
  std::uint16_t power_offset_first_point = 0;
  std::uint16_t loss_threshold = 0;
  std::uint16_t reflectance_threshold = 0;
  std::uint16_t end_of_fibre_threshold = 0;
  std::string trace_type;
  std::int32_t window_coordinate_1 = 0;
  std::int32_t window_coordinate_2 = 0;
  std::int32_t window_coordinate_3 = 0;
  std::int32_t window_coordinate_4 = 0;
};

struct DataPointsAtScaleFactor {
  std::int32_t n_points = 0;
  std::int16_t scale_factor = 0;
  std::vector<std::uint16_t> data;
};

struct DataPoints {
  std::int32_t number_of_data_points = 0;
  std::int16_t total_number_scale_factors_used = 0;
  std::vector<DataPointsAtScaleFactor> scale_factors;
};

struct GeneralParametersBlock {
  std::string language_code;
  std::string cable_id;
  std::string fiber_id;
  std::int16_t fiber_type = 0;
  std::int16_t nominal_wavelength = 0;
  std::string originating_location;
  std::string terminating_location;
  std::string cable_code;
  std::string current_data_flag;
  std::int32_t user_offset = 0;
  std::int32_t user_offset_distance = 0;
  std::string operator_;  // "operator" in the JSON form; the plain name is a C++ keyword
  std::string comment;
};

struct SupplierParametersBlock {
  std::string supplier_name;
  std::string otdr_mainframe_id;
  std::string otdr_mainframe_sn;
  std::string optical_module_id;
  std::string optical_module_sn;
  std::string software_revision;
  std::string other;
};

struct KeyEvent {
  std::int16_t event_number = 0;
  std::int32_t event_propogation_time = 0;
  std::int16_t attenuation_coefficient_lead_in_fiber = 0;
  std::int16_t event_loss = 0;
  std::int32_t event_reflectance = 0;
  std::string event_code;
  std::string loss_measurement_technique;
  std::int32_t marker_location_1 = 0;
  std::int32_t marker_location_2 = 0;
  std::int32_t marker_location_3 = 0;
  std::int32_t marker_location_4 = 0;
  std::int32_t marker_location_5 = 0;
  std::string comment;
};

// The final event: the common part of every event, then the link's end-to-end figures.
struct LastKeyEvent {
  std::int16_t event_number = 0;
  std::int32_t event_propogation_time = 0;
  std::int16_t attenuation_coefficient_lead_in_fiber = 0;
  std::int16_t event_loss = 0;
  std::int32_t event_reflectance = 0;
  std::string event_code;
  std::string loss_measurement_technique;
  std::int32_t marker_location_1 = 0;
  std::int32_t marker_location_2 = 0;
  std::int32_t marker_location_3 = 0;
  std::int32_t marker_location_4 = 0;
  std::int32_t marker_location_5 = 0;
  std::string comment;
  std::int32_t end_to_end_loss = 0;
  std::int32_t end_to_end_marker_position_1 = 0;
  std::int32_t end_to_end_marker_position_2 = 0;
  std::uint16_t optical_return_loss = 0;
  std::int32_t optical_return_loss_marker_position_1 = 0;
  std::int32_t optical_return_loss_marker_position_2 = 0;
};

struct KeyEvents {
  std::int16_t number_of_key_events = 0;  // as stored: it counts the final event too
  std::vector<KeyEvent> key_events;       // every event but the final one
  LastKeyEvent last_key_event;
};

struct Landmark {
  std::int16_t landmark_number = 0;
  std::string landmark_code;
  std::int32_t landmark_location = 0;
  std::int16_t related_event_number = 0;
  std::int32_t gps_longitude = 0;
  std::int32_t gps_latitude = 0;
  std::int16_t fiber_correction_factor_lead_in_fiber = 0;
  std::int32_t sheath_marker_entering_landmark = 0;
  std::int32_t sheath_marker_leaving_landmark = 0;
  std::string units_of_sheath_marks_leaving_landmark;
  std::int16_t mode_field_diameter_leaving_landmark = 0;
  std::string comment;
};

// Declared for completeness: link parameter blocks are stepped over, so no
// decoded file ever carries one.
struct LinkParameters {
  std::int16_t number_of_landmarks = 0;
  std::vector<Landmark> landmarks;
};

struct SORFile {
  MapBlock map;
  std::optional<GeneralParametersBlock> general_parameters;
  std::optional<SupplierParametersBlock> supplier_parameters;
  std::optional<FixedParametersBlock> fixed_parameters;
  std::optional<KeyEvents> key_events;
  std::optional<LinkParameters> link_parameters;
  std::optional<DataPoints> data_points;
  std::vector<ProprietaryBlock> proprietary_blocks;
  std::optional<ChecksumBlock> checksum;
};

}  // namespace traceloom::sor
