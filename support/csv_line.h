// Writing one CSV line (RFC 4180) cell by cell, for the files and the
// command-line output that carry figures as CSV.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace traceloom {

// Appends to `out`; cells after the first begin with their comma. An absent
// value, like an empty text, is an empty cell.
class CsvLine {
 public:
  explicit CsvLine(std::string& out) : out_(out) {}

  // As it stands, unless it holds a comma, a double quote, CR or LF: then in
  // double quotes, each quote doubled, so that it stays one cell. The page's
  // CSV files quote by the same rule.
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
