/*
 * Implements the shared key-event rules: distance from travel time, stored thousandths to dB with
 * not-measured checks, code tests, the threshold test and the fibre-end search.
 */
#include "src/core/key_event_rules.h"

#include <limits>

#include "src/core/summary.h"
#include "support/blank_text.h"

namespace traceloom::core {

double event_distance_m(std::int32_t time, std::int32_t group_index) {
  // time / 1e10 turns 100 ps units into seconds, and group_index / 100000 turns the stored index
  // into the real one (146800 gives 1.468); the order of operations is kept so the page shows the
  // same digits.
  return time / 1e10 * (kSpeedOfLight / (group_index / 100000.0));
}

std::optional<double> measured_db(std::int32_t thousandths) {
  if (thousandths == std::numeric_limits<std::int32_t>::min()) return std::nullopt;
  return thousandths / 1000.0;
}

std::optional<double> measured_reflectance_db(std::int32_t thousandths) {
  if (thousandths == 0) return std::nullopt;
  return measured_db(thousandths);
}

bool is_reflective(std::string_view code) { return code.starts_with('1') || code.starts_with('2'); }

bool is_end_of_fibre(std::string_view code) { return code.size() > 1 && code[1] == 'E'; }

bool is_shown(std::string_view code, std::int32_t loss_thousandths, std::int32_t reflectance_thousandths,
              const DisplayThresholds& thresholds) {
  if (is_blank(code) || is_end_of_fibre(code)) return true;
  // A value that was not measured becomes 0, so with the default −65 dB threshold an unmeasured
  // reflectance is still shown.
  if (is_reflective(code)) return measured_db(reflectance_thousandths).value_or(0) >= thresholds.reflectance_threshold_db;
  return measured_db(loss_thousandths).value_or(0) >= thresholds.loss_threshold_db;
}

std::size_t fibre_end_index(const sor::KeyEvents& events) {
  const std::vector<sor::KeyEvent>& ordinary = events.key_events;
  for (std::size_t i = 0; i < ordinary.size(); ++i) {
    // "Past the start" by travel time, which needs no group index.
    if (ordinary[i].event_propogation_time > 0 && is_end_of_fibre(ordinary[i].event_code)) return i;
  }
  // With no end-coded event past the start, the size is the index of the record's last key event.
  return ordinary.size();
}

}  // namespace traceloom::core
