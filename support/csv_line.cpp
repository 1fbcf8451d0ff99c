/*
 * Each cell method first calls separate, which writes a comma before every cell but the first,
 * then appends to the caller's string. An absent value leaves an empty cell. end does not reset
 * first_, so each line needs a fresh CsvLine.
 */
#include "support/csv_line.h"

#include "support/json_text.h"

namespace traceloom {

void CsvLine::text(const std::optional<std::string>& value) {
  separate();
  if (!value) return;
  if (value->find_first_of(",\"\r\n") == std::string::npos) {
    out_ += *value;
    return;
  }
  out_ += '"';
  for (const char c : *value) {
    // Each quote is written twice, so a"b becomes "a""b" inside the outer quotes.
    if (c == '"') out_ += '"';
    out_ += c;
  }
  out_ += '"';
}

void CsvLine::word(std::string_view value) {
  separate();
  out_ += value;
}

void CsvLine::number(const std::optional<double>& value) {
  separate();
  if (value) append_double(out_, *value);
}

void CsvLine::whole(const std::optional<int>& value) {
  separate();
  if (value) out_ += std::to_string(*value);
}

void CsvLine::end() { out_ += '\n'; }

void CsvLine::separate() {
  if (!first_) out_ += ',';
  first_ = false;
}

}  // namespace traceloom
