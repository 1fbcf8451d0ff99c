/*
 * Turns a decoded SOR record into nlohmann::json, with one to_json overload per record type,
 * nested the way the records nest. record_json is the entry point: it writes each block, absent
 * blocks as null through optional_json and repeated ones as arrays through list_json. It threads
 * the BulkArrays choice down to the two overloads that carry bulk data, the scale-factor groups
 * and the vendor blocks.
 */
#include "src/core/record_json.h"

namespace traceloom::core {
namespace {

using nlohmann::json;
using sor::BlockInfo;
using sor::ChecksumBlock;
using sor::DataPoints;
using sor::DataPointsAtScaleFactor;
using sor::FixedParametersBlock;
using sor::GeneralParametersBlock;
using sor::KeyEvent;
using sor::KeyEvents;
using sor::Landmark;
using sor::LastKeyEvent;
using sor::LinkParameters;
using sor::MapBlock;
using sor::ProprietaryBlock;
using sor::SORFile;
using sor::SupplierParametersBlock;

// nlohmann::json objects keep their keys sorted, which is the order the page
// receives them in; the order of assignment below follows the records.

// Declared up front so that the list and optional helpers see every record.
json to_json(const BlockInfo& b);
// These overloads live here while the records live in sor, so argument-dependent lookup inside the
// templates would not reach them; only names declared before list_json and optional_json are found
// there.
json to_json(const MapBlock& m);
json to_json(const ProprietaryBlock& p, BulkArrays bulk);
json to_json(const ChecksumBlock& c);
json to_json(const FixedParametersBlock& p);
json to_json(const DataPointsAtScaleFactor& g, BulkArrays bulk);
json to_json(const DataPoints& d, BulkArrays bulk);
json to_json(const GeneralParametersBlock& g);
json to_json(const SupplierParametersBlock& s);
json to_json(const KeyEvent& e);
json to_json(const LastKeyEvent& e);
json to_json(const KeyEvents& k);
json to_json(const Landmark& l);
json to_json(const LinkParameters& l);

json to_json(const BlockInfo& b) {
  json j;
  j["identifier"] = b.identifier;
  j["revision_number"] = b.revision_number;
  j["size"] = b.size;
  return j;
}

// Extra arguments are passed on to each element's overload, which is how bulk reaches every
// scale-factor group and vendor block; an empty vector gives an empty array, not null.
template <typename Record, typename... Options>
json list_json(const std::vector<Record>& records, Options... options) {
  json list = json::array();
  for (const Record& record : records) list.push_back(to_json(record, options...));
  return list;
}

template <typename Record, typename... Options>
json optional_json(const std::optional<Record>& record, Options... options) {
  // Absence is written as a JSON null, so every key is present whether or not the block was
  // decoded.
  return record ? to_json(*record, options...) : json(nullptr);
}

json to_json(const MapBlock& m) {
  json j;
  j["revision_number"] = m.revision_number;
  j["block_size"] = m.block_size;
  j["block_count"] = m.block_count;
  // block_count is written as stored, independent of how many entries block_info holds.
  j["block_info"] = list_json(m.block_info);
  return j;
}

json to_json(const ProprietaryBlock& p, BulkArrays bulk) {
  json j;
  j["header"] = p.header;
  // Left out means no "data" key at all, not an empty array.
  if (bulk == BulkArrays::left_out) return j;
  // An array of numbers, never nlohmann's binary type.
  j["data"] = json::array();
  // Assigning into the array itself turns each stored element into a separate JSON number.
  j["data"].get_ref<json::array_t&>().assign(p.data.begin(), p.data.end());
  return j;
}

json to_json(const ChecksumBlock& c) {
  json j;
  j["checksum"] = c.checksum;
  return j;
}

json to_json(const FixedParametersBlock& p) {
  json j;
  // Every fixed parameter is copied under its own member name, with no unit conversion.
  j["date_time_stamp"] = p.date_time_stamp;
  j["units_of_distance"] = p.units_of_distance;
  j["actual_wavelength"] = p.actual_wavelength;
  j["acquisition_offset"] = p.acquisition_offset;
  j["acquisition_offset_distance"] = p.acquisition_offset_distance;
  j["total_n_pulse_widths_used"] = p.total_n_pulse_widths_used;
  j["pulse_widths_used"] = p.pulse_widths_used;
  j["data_spacing"] = p.data_spacing;
  j["n_data_points_for_pulse_widths_used"] = p.n_data_points_for_pulse_widths_used;
  j["group_index"] = p.group_index;
  j["backscatter_coefficient"] = p.backscatter_coefficient;
  j["number_of_averages"] = p.number_of_averages;
  j["averaging_time"] = p.averaging_time;
  j["acquisition_range"] = p.acquisition_range;
  j["acquisition_range_distance"] = p.acquisition_range_distance;
  j["front_panel_offset"] = p.front_panel_offset;
  j["noise_floor_level"] = p.noise_floor_level;
  j["noise_floor_scale_factor"] = p.noise_floor_scale_factor;
  j["power_offset_first_point"] = p.power_offset_first_point;
  j["loss_threshold"] = p.loss_threshold;
  j["reflectance_threshold"] = p.reflectance_threshold;
  j["end_of_fibre_threshold"] = p.end_of_fibre_threshold;
  j["trace_type"] = p.trace_type;
  j["window_coordinate_1"] = p.window_coordinate_1;
  j["window_coordinate_2"] = p.window_coordinate_2;
  j["window_coordinate_3"] = p.window_coordinate_3;
  j["window_coordinate_4"] = p.window_coordinate_4;
  return j;
}

json to_json(const DataPointsAtScaleFactor& g, BulkArrays bulk) {
  json j;
  j["n_points"] = g.n_points;
  j["scale_factor"] = g.scale_factor;
  // As with the vendor blocks, only the included mode adds "data"; n_points and scale_factor are
  // written either way.
  if (bulk == BulkArrays::included) j["data"] = g.data;
  return j;
}

json to_json(const DataPoints& d, BulkArrays bulk) {
  json j;
  j["number_of_data_points"] = d.number_of_data_points;
  j["total_number_scale_factors_used"] = d.total_number_scale_factors_used;
  // The stored counts go out as read, beside the list of groups, so they need not match its
  // length.
  j["scale_factors"] = list_json(d.scale_factors, bulk);
  return j;
}

json to_json(const GeneralParametersBlock& g) {
  json j;
  j["language_code"] = g.language_code;
  j["cable_id"] = g.cable_id;
  j["fiber_id"] = g.fiber_id;
  j["fiber_type"] = g.fiber_type;
  j["nominal_wavelength"] = g.nominal_wavelength;
  j["originating_location"] = g.originating_location;
  j["terminating_location"] = g.terminating_location;
  j["cable_code"] = g.cable_code;
  j["current_data_flag"] = g.current_data_flag;
  j["user_offset"] = g.user_offset;
  j["user_offset_distance"] = g.user_offset_distance;
  // The member carries a trailing underscore because operator is a C++ keyword; the key drops it.
  j["operator"] = g.operator_;
  j["comment"] = g.comment;
  return j;
}

json to_json(const SupplierParametersBlock& s) {
  json j;
  j["supplier_name"] = s.supplier_name;
  j["otdr_mainframe_id"] = s.otdr_mainframe_id;
  j["otdr_mainframe_sn"] = s.otdr_mainframe_sn;
  j["optical_module_id"] = s.optical_module_id;
  j["optical_module_sn"] = s.optical_module_sn;
  j["software_revision"] = s.software_revision;
  j["other"] = s.other;
  return j;
}

// The members that KeyEvent and LastKeyEvent share.
template <typename Event>
json common_part_json(const Event& e) {
  // Written once for both event kinds, so a field added here appears on every key event and on the
  // last one.
  json j;
  j["event_number"] = e.event_number;
  j["event_propogation_time"] = e.event_propogation_time;
  j["attenuation_coefficient_lead_in_fiber"] = e.attenuation_coefficient_lead_in_fiber;
  j["event_loss"] = e.event_loss;
  j["event_reflectance"] = e.event_reflectance;
  j["event_code"] = e.event_code;
  j["loss_measurement_technique"] = e.loss_measurement_technique;
  j["marker_location_1"] = e.marker_location_1;
  j["marker_location_2"] = e.marker_location_2;
  j["marker_location_3"] = e.marker_location_3;
  j["marker_location_4"] = e.marker_location_4;
  j["marker_location_5"] = e.marker_location_5;
  j["comment"] = e.comment;
  return j;
}

json to_json(const KeyEvent& e) { return common_part_json(e); }

json to_json(const LastKeyEvent& e) {
  // The last key event is the common part plus its end-to-end and return-loss figures.
  json j = common_part_json(e);
  j["end_to_end_loss"] = e.end_to_end_loss;
  j["end_to_end_marker_position_1"] = e.end_to_end_marker_position_1;
  j["end_to_end_marker_position_2"] = e.end_to_end_marker_position_2;
  j["optical_return_loss"] = e.optical_return_loss;
  j["optical_return_loss_marker_position_1"] = e.optical_return_loss_marker_position_1;
  j["optical_return_loss_marker_position_2"] = e.optical_return_loss_marker_position_2;
  return j;
}

json to_json(const KeyEvents& k) {
  json j;
  j["number_of_key_events"] = k.number_of_key_events;
  j["key_events"] = list_json(k.key_events);
  // The last key event is not optional here and is always written as an object, apart from the
  // key_events list.
  j["last_key_event"] = to_json(k.last_key_event);
  return j;
}

json to_json(const Landmark& l) {
  json j;
  j["landmark_number"] = l.landmark_number;
  j["landmark_code"] = l.landmark_code;
  j["landmark_location"] = l.landmark_location;
  j["related_event_number"] = l.related_event_number;
  // GPS coordinates go out as stored in the record, unconverted.
  j["gps_longitude"] = l.gps_longitude;
  j["gps_latitude"] = l.gps_latitude;
  j["fiber_correction_factor_lead_in_fiber"] = l.fiber_correction_factor_lead_in_fiber;
  j["sheath_marker_entering_landmark"] = l.sheath_marker_entering_landmark;
  j["sheath_marker_leaving_landmark"] = l.sheath_marker_leaving_landmark;
  j["units_of_sheath_marks_leaving_landmark"] = l.units_of_sheath_marks_leaving_landmark;
  j["mode_field_diameter_leaving_landmark"] = l.mode_field_diameter_leaving_landmark;
  j["comment"] = l.comment;
  return j;
}

json to_json(const LinkParameters& l) {
  json j;
  j["number_of_landmarks"] = l.number_of_landmarks;
  // As with the key events, number_of_landmarks is the stored count, written beside the list.
  j["landmarks"] = list_json(l.landmarks);
  return j;
}

}  // namespace

// Blocks appear under fixed keys; map and the proprietary list are written unconditionally, the
// others as null when the record lacks them, and only data_points and the proprietary blocks
// receive bulk.
json record_json(const SORFile& file, BulkArrays bulk) {
  json j;
  j["map"] = to_json(file.map);
  j["general_parameters"] = optional_json(file.general_parameters);
  j["supplier_parameters"] = optional_json(file.supplier_parameters);
  j["fixed_parameters"] = optional_json(file.fixed_parameters);
  j["key_events"] = optional_json(file.key_events);
  j["link_parameters"] = optional_json(file.link_parameters);
  j["data_points"] = optional_json(file.data_points, bulk);
  j["proprietary_blocks"] = list_json(file.proprietary_blocks, bulk);
  j["checksum"] = optional_json(file.checksum);
  return j;
}

}  // namespace traceloom::core
