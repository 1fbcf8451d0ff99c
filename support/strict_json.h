// A strict JSON reader for text that comes from files and request lines.
//
// Stricter than nlohmann's own parse in the ways the sidecar format needs: a
// member given twice in one object, a byte-order mark, a number too large for
// a double, a NUL byte anywhere, or nesting deeper than 128 levels is an
// error; after the value only whitespace may follow. Integer literals stay integers and literals
// with a fraction or exponent stay floats, so callers can tell 5 from 5.0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/result.h"

namespace traceloom {

inline constexpr std::size_t kMaxJsonDepth = 128;

// Fails with an Error whose message describes the fault.
Result<nlohmann::json> parse_strict_json(std::string_view text);

// A member given twice: the object that holds it, as a pointer from the part
// of the text where such members are noted, and the member's name.
struct DuplicateMember {
  nlohmann::json::json_pointer object;
  std::string name;

  bool operator==(const DuplicateMember&) const = default;
};

struct JsonNotingDuplicates {
  nlohmann::json value;  // a member given twice keeps its first value
  std::vector<DuplicateMember> duplicates;  // in text order
};

// Reads like parse_strict_json, except that inside the value at `noted` a
// member given twice is noted rather than refused, so the reader of that part
// can report it in its own words. Elsewhere it is refused as before.
Result<JsonNotingDuplicates> parse_json_noting_duplicates(std::string_view text,
                                                          const nlohmann::json::json_pointer& noted);

}  // namespace traceloom
