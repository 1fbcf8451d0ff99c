// Typed reads from JSON values, failing in the JSON reader's own words.
//
// The page sees these descriptions inside argument errors, so they keep the
// established wording: "invalid type: integer `5`, expected a string",
// "invalid type: null, expected f64", "missing field `created_at`",
// "duplicate field `tag`".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/result.h"

namespace traceloom {

// How a value is named when it is not what was expected: "integer `5`",
// "floating point `1.5`", "boolean `true`", "null", "string \"x\"",
// "sequence", "map".
std::string describe_unexpected(const nlohmann::json& value);

// "invalid type: <what value is>, expected <expected>".
Error invalid_type(const nlohmann::json& value, std::string_view expected);

// "missing field `<name>`".
Error missing_field(std::string_view name);

// "duplicate field `<name>`".
Error duplicate_field(std::string_view name);

Result<std::string> read_string(const nlohmann::json& value);
// Any number; an integer is taken as its double value.
Result<double> read_f64(const nlohmann::json& value);
// An integer literal within the signed 64-bit range; a float is refused even
// when it is whole.
Result<std::int64_t> read_i64(const nlohmann::json& value);

}  // namespace traceloom
