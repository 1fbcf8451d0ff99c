// The traces table: one row of figures per trace, read from its decoded
// record as the trace view reads them, so that the table, the trace view and
// its summary cards never disagree.
#pragma once

#include <optional>
#include <string>

#include "sor/types.h"
#include "src/core/key_event_rules.h"
#include "src/core/verdict.h"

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
  std::optional<double> fibre_length_m;   // distance of the fibre end event
  std::optional<double> end_to_end_loss_db;
  std::optional<double> attenuation_db_per_km;  // end-to-end loss over the fibre length
  std::optional<double> optical_return_loss_db;
  int shown_events = 0;  // key events but the last that the display thresholds show
  // The largest of the figures judged (the link's events but the fibre end).
  std::optional<double> worst_non_reflective_loss_db;
  std::optional<double> worst_reflective_loss_db;
  std::optional<double> worst_reflectance_db;
  LinkVerdict judged;  // the link between the cords and its verdict (judge_trace)
  std::optional<std::string> limits_name;  // the name of the limits judged by
  std::optional<bool> pass;  // judged.verdict as a flag, absent when nothing was judged
};

// The row of one decoded record.
//
// Distances need a group index above zero; without one the fibre length and
// the attenuation are absent, and nothing is judged. The verdict is
// judge_trace's with `cords` and `limits`; the worst figures are the largest
// of the figures it judged: measured losses of the link's events but the
// fibre end, by reflective or not, and measured reflectances of its reflective
// events. The end-to-end loss and return loss are the instrument's own, for
// the whole fibre.
TraceTableRow trace_table_row(const std::string& path, const sor::SORFile& record,
                              const AcceptanceLimits& limits, const DisplayThresholds& thresholds,
                              const CordLengths& cords = {});

// The row of a trace that gave no record: its name and the error text.
TraceTableRow failed_trace_table_row(const std::string& path, std::string error);

// The row of the trace file at `path`, read and decoded as open_sorfile reads
// it; a file that cannot be read or decoded gives a failed row with the error
// text opening it shows (kOpenFailed, kReadFailed, kTraceTooLarge,
// kParseFailed). Only the one file is held in memory, and only while it is
// read.
TraceTableRow read_trace_table_row(const std::string& path, const AcceptanceLimits& limits,
                                   const DisplayThresholds& thresholds, const CordLengths& cords = {});

}  // namespace traceloom::core
