// A trace's saved cursors and markers: the records, the rules by which they
// are read from JSON, and the sidecar file's text form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/result.h"

namespace traceloom::core {

struct Marker {
  double distance_m = 0;
  std::string tag;
  std::string note;
  std::int64_t created_at = 0;  // whole seconds since the Unix epoch, as the page set it

  bool operator==(const Marker&) const = default;
};

struct Cursor {
  std::string label;
  double distance_m = 0;

  bool operator==(const Cursor&) const = default;
};

// Lists are kept in the order the page sent them: never sorted or merged.
struct Annotations {
  std::vector<Marker> markers;
  std::vector<Cursor> cursors;

  bool operator==(const Annotations&) const = default;
};

// Reading rules, shared by sidecars, legacy files and command arguments:
// every member required except the two lists (empty when absent), null
// nowhere, unknown members skipped. Errors carry the JSON reader's wording
// ("missing field `created_at`", "invalid type: null, expected a sequence").
// A member given twice cannot reach these: parse_strict_json refuses it.
Result<Marker> marker_from_json(const nlohmann::json& value);
Result<Cursor> cursor_from_json(const nlohmann::json& value);
Result<Annotations> annotations_from_json(const nlohmann::json& value);
// The legacy markers-only form: one array of markers.
Result<std::vector<Marker>> markers_from_json(const nlohmann::json& value);

// The sidecar text: two-space indentation, members in declared order, no
// final newline. Fails with "Failed to serialize annotations" for a distance
// that is not finite, which could never be read back.
Result<std::string> sidecar_text(const Annotations& annotations);

// The reply form, for to_json_text.
nlohmann::json annotations_json(const Annotations& annotations);

inline constexpr const char* kSerializeFailed = "Failed to serialize annotations";

}  // namespace traceloom::core
