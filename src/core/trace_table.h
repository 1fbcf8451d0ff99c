// The traces table: one row of figures per trace, read from its decoded
// record as the trace view reads them, so that the table, the trace view and
// its summary cards never disagree.
#pragma once

#include <optional>
#include <string>

#include "sor/types.h"
#include "src/core/key_event_rules.h"

namespace traceloom::core {

// One trace's figures; an absent figure could not be read from the record.
struct TraceTableRow {
  std::string path;
  std::string file_name;              // the path's last component, after '/' or '\'
  std::optional<std::string> error;   // why there are no figures (then every figure is absent)
  std::optional<std::string> fibre_id;    // texts absent when their block is, or blank
  std::optional<std::string> cable_id;
  std::optional<std::string> location_a;  // originating location
  std::optional<std::string> location_b;  // terminating location
  std::optional<int> wavelength_nm;       // nominal; absent when zero
  std::optional<int> pulse_width_ns;      // the first pulse width used
  std::optional<double> fibre_length_m;   // distance of the last key event
  std::optional<double> end_to_end_loss_db;
  std::optional<double> attenuation_db_per_km;  // end-to-end loss over the fibre length
  std::optional<double> optical_return_loss_db;
  int shown_events = 0;  // key events but the last that the display thresholds show
  std::optional<double> worst_non_reflective_loss_db;
  std::optional<double> worst_reflective_loss_db;
  std::optional<double> worst_reflectance_db;
  std::optional<bool> pass;  // absent when the record has no key events to judge
};

// The row of one decoded record.
//
// Distances need a group index above zero; without one the fibre length and
// the attenuation are absent. Every key event, the last one included, is
// judged by event_passes with its own loss and reflectance, and the worst
// figures are the largest of those judged: losses of events that are not the
// fibre's end, by reflective or not, and measured reflectances of reflective
// events. A row fails exactly when one of its worst figures exceeds its limit.
TraceTableRow trace_table_row(const std::string& path, const sor::SORFile& record,
                              const AcceptanceLimits& limits, const DisplayThresholds& thresholds);

// The row of a trace that gave no record: its name and the error text.
TraceTableRow failed_trace_table_row(const std::string& path, std::string error);

// The row of the trace file at `path`, read and decoded as open_sorfile reads
// it; a file that cannot be read or decoded gives a failed row with the error
// text opening it shows (kOpenFailed, kReadFailed, kTraceTooLarge,
// kParseFailed). Only the one file is held in memory, and only while it is
// read.
TraceTableRow read_trace_table_row(const std::string& path, const AcceptanceLimits& limits,
                                   const DisplayThresholds& thresholds);

}  // namespace traceloom::core
