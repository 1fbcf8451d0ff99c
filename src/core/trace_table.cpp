/*
 * Builds one traces-table row per trace. trace_table_row fills it from a decoded record: the texts
 * and wavelength from the general parameters, the first pulse width and group index from the fixed
 * parameters, and the figures from the key events, with the verdict taken from judge_trace.
 * read_trace_table_row reads the file first and gives failed_trace_table_row's row, holding only
 * the path, file name and error, when that read fails. A figure whose block the record lacks stays
 * absent.
 */
#include "src/core/trace_table.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "src/core/key_event_rules.h"
#include "src/core/opened_traces.h"
#include "support/blank_text.h"

namespace traceloom::core {
namespace {

std::string file_name_of(const std::string& path) {
  // Splits on either separator, so "runs/f01.sor" and "runs\f01.sor" both give "f01.sor"; a path
  // with neither is its own file name.
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Fields padded with blanks count as empty, as the page reads them.
std::optional<std::string> text_field(const std::string& text) {
  if (is_blank(text)) return std::nullopt;
  return text;
}

void keep_larger(std::optional<double>& worst, double value) {
  // An absent worst takes the first value, and after that only a larger one replaces it: 0.3 then
  // 0.1 leaves 0.3.
  worst = worst ? std::max(*worst, value) : value;
}

// One judged event's share of the worst figures.
void add_worst(const sor::KeyEvent& event, TraceTableRow& row) {
  const bool reflective = is_reflective(event.event_code);
  if (const auto loss_db = measured_db(event.event_loss)) {
    // A loss that measured_db gives nothing for is skipped, so an event with no measured loss
    // leaves both worst losses as they were.
    keep_larger(reflective ? row.worst_reflective_loss_db : row.worst_non_reflective_loss_db, *loss_db);
  }
  const auto reflectance_db = measured_reflectance_db(event.event_reflectance);
  if (reflective && reflectance_db) keep_larger(row.worst_reflectance_db, *reflectance_db);
}

void read_general_parameters(const sor::GeneralParametersBlock& general, TraceTableRow& row) {
  row.fibre_id = text_field(general.fiber_id);
  row.cable_id = text_field(general.cable_id);
  row.location_a = text_field(general.originating_location);
  row.location_b = text_field(general.terminating_location);
  // A zero nominal wavelength counts as not given and leaves wavelength_nm absent.
  if (general.nominal_wavelength != 0) row.wavelength_nm = general.nominal_wavelength;
}

void read_key_events(const sor::KeyEvents& events, std::int32_t group_index, const DisplayThresholds& thresholds,
                     TraceTableRow& row) {
  const sor::LastKeyEvent& last = events.last_key_event;
  row.end_to_end_loss_db = measured_db(last.end_to_end_loss);
  // Always set, unlike the end-to-end loss: the stored value is divided by 1000, so 45000 gives
  // 45.0 dB.
  row.optical_return_loss_db = last.optical_return_loss / 1000.0;
  const std::size_t fibre_end = fibre_end_index(events);
  if (group_index > 0) {
    // Uses the fibre end event's time, or the last key event's when fibre_end_index gives an index
    // past the list.
    const std::int32_t end_time = fibre_end < events.key_events.size()
                                      ? events.key_events[fibre_end].event_propogation_time
                                      : last.event_propogation_time;
    const double length_m = event_distance_m(end_time, group_index);
    row.fibre_length_m = length_m;
    // Needs a measured loss and a positive length: 2.0 dB over 10000 m gives 2.0 / 10 = 0.2 dB/km.
    if (row.end_to_end_loss_db && length_m > 0) row.attenuation_db_per_km = *row.end_to_end_loss_db / (length_m / 1000);
  }
  const auto shown = [&](const sor::KeyEvent& event) {
    return is_shown(event.event_code, event.event_loss, event.event_reflectance, thresholds);
  };
  row.shown_events = static_cast<int>(std::count_if(events.key_events.begin(), events.key_events.end(), shown));
  // The last event is the fibre end or lies past it, and is never judged.
  for (std::size_t i = 0; i < events.key_events.size(); ++i) {
    // Reads judged.events in step with key_events, one entry per key event; only events inside the
    // link feed the worst figures.
    if (row.judged.events[i].in_link && i != fibre_end) add_worst(events.key_events[i], row);
  }
}

}  // namespace

TraceTableRow trace_table_row(const std::string& path, const sor::SORFile& record,
                              const AcceptanceLimits& limits, const DisplayThresholds& thresholds,
                              const CordLengths& cords) {
  TraceTableRow row;
  row.path = path;
  row.file_name = file_name_of(path);
  row.limits_name = limits.name;
  row.judged = judge_trace(record, cords, limits);
  // pass stays absent when judge_trace gave no verdict.
  if (row.judged.verdict) row.pass = row.judged.verdict == Verdict::kPass;
  if (record.general_parameters) read_general_parameters(*record.general_parameters, row);
  std::int32_t group_index = 0;
  if (const auto& fixed = record.fixed_parameters) {
    group_index = fixed->group_index;
    if (!fixed->pulse_widths_used.empty()) row.pulse_width_ns = fixed->pulse_widths_used.front();
  }
  // group_index stays 0 when the fixed parameters are missing, and read_key_events then leaves the
  // length and attenuation absent.
  if (record.key_events) read_key_events(*record.key_events, group_index, thresholds, row);
  return row;
}

TraceTableRow failed_trace_table_row(const std::string& path, std::string error) {
  TraceTableRow row;
  row.path = path;
  row.file_name = file_name_of(path);
  row.error = std::move(error);
  return row;
}

TraceTableRow read_trace_table_row(const std::string& path, const AcceptanceLimits& limits,
                                   const DisplayThresholds& thresholds, const CordLengths& cords) {
  auto record = read_trace_record(path);
  // The read error's message becomes the row's error text.
  if (!record) return failed_trace_table_row(path, record.error().message());
  return trace_table_row(path, *record, limits, thresholds, cords);
}

}  // namespace traceloom::core
