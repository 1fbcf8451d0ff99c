#include "src/core/key_event_rules.h"

#include <limits>

#include "src/core/summary.h"

namespace traceloom::core {

double event_distance_m(std::int32_t time, std::int32_t group_index) {
  return time / 1e10 * (kSpeedOfLight / (group_index / 100000.0));
}

std::optional<double> measured_db(std::int32_t thousandths) {
  if (thousandths == std::numeric_limits<std::int32_t>::min()) return std::nullopt;
  return thousandths / 1000.0;
}

bool is_reflective(std::string_view code) { return code.starts_with('1') || code.starts_with('2'); }

bool is_end_of_fibre(std::string_view code) { return code.size() > 1 && code[1] == 'E'; }

bool is_shown(std::string_view code, std::int32_t loss_thousandths, std::int32_t reflectance_thousandths,
              const DisplayThresholds& thresholds) {
  const bool blank = code.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
  if (blank || is_end_of_fibre(code)) return true;
  if (is_reflective(code)) return measured_db(reflectance_thousandths).value_or(0) >= thresholds.reflectance_threshold_db;
  return measured_db(loss_thousandths).value_or(0) >= thresholds.loss_threshold_db;
}

bool event_passes(std::string_view code, std::optional<double> loss_db,
                  std::span<const std::optional<double>> reflectances_db, const AcceptanceLimits& limits) {
  const bool reflective = is_reflective(code);
  if (!is_end_of_fibre(code)) {
    const double limit = reflective ? limits.max_reflective_loss_db : limits.max_non_reflective_loss_db;
    if (loss_db && *loss_db > limit) return false;
  }
  if (!reflective) return true;
  for (const std::optional<double>& reflectance : reflectances_db) {
    if (reflectance && *reflectance > limits.max_reflectance_db) return false;
  }
  return true;
}

}  // namespace traceloom::core
