// How a key event is read and judged: its distance, its measured values, what
// its code says, whether the display thresholds show it and whether it meets
// the acceptance limits. The bidirectional analysis and the traces table both
// judge events by these rules, so that a trace passes or fails the same way in
// either; the page applies the same display thresholds, and both sides run the
// named cases of tests/cases/ so that they cannot drift apart.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace traceloom::core {

// The acceptance limits, in dB. Defaults are common acceptance practice.
struct AcceptanceLimits {
  double max_non_reflective_loss_db = 0.30;
  double max_reflective_loss_db = 0.75;
  double max_reflectance_db = -35.0;
};

// Which key events the trace view shows: a reflective event whose reflectance
// is at least reflectance_threshold_db, any other event whose loss is at least
// loss_threshold_db; end-of-fibre events and events without a code always.
struct DisplayThresholds {
  double loss_threshold_db = 0.05;
  double reflectance_threshold_db = -65.0;
};

// Metres along the fibre for a one-way travel time (100 ps units) at a group
// index (× 100000), computed in the order the page computes it, so that both
// show the same digits.
double event_distance_m(std::int32_t time, std::int32_t group_index);

// A value stored in thousandths of a dB, or absent when the instrument stored
// "not measured" (the smallest 32-bit integer) in it.
std::optional<double> measured_db(std::int32_t thousandths);

// Codes beginning "1" (reflective) or "2" (saturated reflection).
bool is_reflective(std::string_view code);

// Codes whose second character is "E".
bool is_end_of_fibre(std::string_view code);

// Whether the display thresholds show a key event, from its code and its loss
// and reflectance as stored (thousandths of a dB). A value not measured counts
// as 0; a blank code counts as none.
bool is_shown(std::string_view code, std::int32_t loss_thousandths, std::int32_t reflectance_thousandths,
              const DisplayThresholds& thresholds);

// Whether an event meets the limits. A reflective event passes when its loss
// is at most max_reflective_loss_db and each measured reflectance at most
// max_reflectance_db; any other event when its loss is at most
// max_non_reflective_loss_db. `loss_db` is the loss judged (absent when no
// loss was measured); an end-of-fibre event's loss is not a loss within the
// link and is not judged. `reflectances_db` are the reflectances seen, one per
// direction; absent ones are not judged.
bool event_passes(std::string_view code, std::optional<double> loss_db,
                  std::span<const std::optional<double>> reflectances_db, const AcceptanceLimits& limits);

}  // namespace traceloom::core
