// Writing one CSV line (RFC 4180) cell by cell, for the files and the
// command-line output that carry figures as CSV.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace traceloom {

// Appends to `out`; cells after the first begin with their comma. An absent
// value is an empty cell, told apart from an empty text ("").
class CsvLine {
 public:
  explicit CsvLine(std::string& out) : out_(out) {}

  // In double quotes, each quote doubled, so that commas and line breaks stay
  // in their cell.
  void text(const std::optional<std::string>& value);
  // As it stands, unquoted: for fixed words that hold no comma or quote.
  void word(std::string_view value);
  // In the JSON number layout (append_double).
  void number(const std::optional<double>& value);
  void whole(const std::optional<int>& value);
  // Ends the line with "\n".
  void end();

 private:
  void separate();

  std::string& out_;
  bool first_ = true;
};

}  // namespace traceloom
