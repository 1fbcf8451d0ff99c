// Writing JSON text: the replies sent to the page and the sidecar files.
//
// One policy: a reply is built as a JSON value and written by to_json_text.
// Only the summary's graph, a reply of up to a million number pairs, streams
// its text with append_double, where a benchmark shows it pays (see
// summary.h). Files keep layouts of their own and write their numbers and
// texts with the same functions: a sidecar in its declared member order,
// pretty-printed (sidecar_text).
//
// Numbers follow one layout everywhere: the shortest digits that read back to
// the same double, a whole value keeps its ".0" (125.0), large and small
// magnitudes use an exponent without a plus sign (1e20, 1e-7), and a
// non-finite double is written as null. Texts are escaped as JSON requires;
// characters outside ASCII stay raw UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace traceloom {

// Appends `value` in the layout above.
void append_double(std::string& out, double value);

// Appends `text` as a quoted JSON string.
void append_json_string(std::string& out, std::string_view text);

// A figure that may be absent: its value, or null.
template <typename T>
nlohmann::json json_or_null(const std::optional<T>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// The compact JSON text of `value`: object members in ascending byte order of
// their keys (nlohmann::json keeps them so), no spaces.
std::string to_json_text(const nlohmann::json& value);

}  // namespace traceloom
