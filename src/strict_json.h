// A strict JSON reader for text that comes from files and request lines.
//
// Stricter than nlohmann's own parse in the ways the sidecar format needs: a
// member given twice in one object, a byte-order mark, a number too large for
// a double, or nesting deeper than 128 levels is an error; after the value
// only whitespace may follow. Integer literals stay integers and literals
// with a fraction or exponent stay floats, so callers can tell 5 from 5.0.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "sor/result.h"

namespace traceloom {

inline constexpr std::size_t kMaxJsonDepth = 128;

// Fails with an Error whose message describes the fault.
Result<nlohmann::json> parse_strict_json(std::string_view text);

}  // namespace traceloom
