// How a key event is read: its distance, its measured values, what its code
// says, which event is the fibre's end, and whether the display thresholds
// show it. The judge, the traces table and the bidirectional analysis all read
// events by these rules, so that a trace reads the same in each; the page
// applies the same display thresholds, and both sides run the named cases of
// tests/cases/ so that they cannot drift apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sor/types.h"

namespace traceloom::core {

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

// A reflectance stored in thousandths of a dB, or absent when not measured:
// stored as the smallest 32-bit integer, or as exactly 0, which several
// instruments store on non-reflective events (no real reflection reaches
// 0 dB; glass to air is about -14.7 dB).
std::optional<double> measured_reflectance_db(std::int32_t thousandths);

// Codes beginning "1" (reflective) or "2" (saturated reflection).
bool is_reflective(std::string_view code);

// Codes whose second character is "E".
bool is_end_of_fibre(std::string_view code);

// Whether the display thresholds show a key event, from its code and its loss
// and reflectance as stored (thousandths of a dB). A value not measured counts
// as 0; a blank code counts as none.
bool is_shown(std::string_view code, std::int32_t loss_thousandths, std::int32_t reflectance_thousandths,
              const DisplayThresholds& thresholds);

// The fibre's end among the record's key events, as an index into its events
// in the record's order (the ordinary ones, then the last): the first event
// past the start coded as the end of the fibre, else the last key event. An
// event at the start coded as an end is the launch, not the end; a key event
// listed after the end (a ghost reflection) is not the end either.
std::size_t fibre_end_index(const sor::KeyEvents& events);

}  // namespace traceloom::core
