// The acceptance limits and cords as a user gives them: a limits file
// (FILE.json) for traceloom-cli, and the values the commands take under the
// same names. Reading is strict, so nothing is judged on a guess: a wrong
// value or an unknown key is refused, naming it.
//
// A limits file is one JSON object whose members are all optional:
//   max_non_reflective_loss_db, max_reflective_loss_db, max_reflectance_db
//       numbers, each left out for its default (verdict.h);
//   max_link_loss_db, max_attenuation_db_per_km
//       numbers of at least 0, or null: absent or null is off;
//   name
//       the limit set's name, a string (or null for none).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "src/core/verdict.h"
#include "support/result.h"

namespace traceloom::core {

// The most bytes a limits file may hold.
inline constexpr std::size_t kMaxLimitsFileBytes = 64 * 1024;

// A cord's length: a number of at least 0; fails with kNotACordLength and the
// value.
Result<double> read_cord_length(const nlohmann::json& value);

// A link limit: a number of at least 0, or null for off; fails with
// kNotALimit and the value.
Result<std::optional<double>> read_link_limit(const nlohmann::json& value);

// The limits in a limits file's text. Fails naming the fault: not JSON (the
// reader's description), kLimitsNotAnObject, kUnknownLimit and the key, or
// "`<key>`: " and why its value is wrong.
Result<AcceptanceLimits> limits_from_text(std::string_view text);

// The limits file at `path`. Fails with kLimitsFileUnreadable or
// kLimitsFileTooLarge and the path, or kLimitsFileInvalid, the path, ": " and
// what limits_from_text found; the message names everything.
Result<AcceptanceLimits> read_limits_file(const std::string& path);

}  // namespace traceloom::core
