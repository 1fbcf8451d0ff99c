// Blanks around a text field: instruments pad the fixed-size texts of a trace
// with spaces (some with tabs or line breaks), and a field holding nothing but
// blanks was not filled in.
#pragma once

#include <string_view>

namespace traceloom {

// The characters taken for blanks: space, tab, and the line and page breaks.
inline constexpr std::string_view kBlanks = " \t\n\v\f\r";

// Whether `text` holds nothing but blanks (or nothing at all).
[[nodiscard]] constexpr bool is_blank(std::string_view text) {
  return text.find_first_not_of(kBlanks) == std::string_view::npos;
}

// `text` without its leading and trailing blanks; empty when it is blank.
[[nodiscard]] constexpr std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace traceloom
