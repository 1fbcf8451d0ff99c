#include "src/core/trace_lines_text.h"

#include <optional>

#include "src/core/bidirectional_text.h"
#include "src/core/trace_table_text.h"
#include "support/csv_line.h"
#include "support/utf8.h"

namespace traceloom::core {
namespace {

using json = nlohmann::json;

void append_csv_line(std::string& out, const TraceTableRow& row, const char* kind,
                     const std::optional<std::string>& paired_with, const std::optional<std::string>& pair_verdict) {
  CsvLine line(out);
  append_trace_table_csv_cells(line, row);
  line.word(kind);
  line.text(paired_with);
  line.text(pair_verdict);
  line.end();
}

}  // namespace

json trace_line_json(const TraceTableRow& row) {
  json line = trace_table_row_json(row);
  line["kind"] = "trace";
  return line;
}

json pair_line_json(const TraceTableRow& a, const TraceTableRow& b, bool by_hand,
                    const Result<BidirectionalResult>& analysis) {
  return {
      {"kind", "pair"},
      {"paths", json::array({with_invalid_utf8_replaced(a.path), with_invalid_utf8_replaced(b.path)})},
      {"by_hand", by_hand},
      {"a", trace_table_row_json(a)},
      {"b", trace_table_row_json(b)},
      {"analysis", analysis ? bidirectional_json(*analysis) : json(nullptr)},
      {"analysis_error", analysis ? json(nullptr) : json(analysis.error().message())},
  };
}

std::string trace_lines_csv_header() {
  return std::string(kTraceTableCsvColumns) + ",kind,paired_with,pair_verdict\n";
}

void append_trace_csv_line(std::string& out, const TraceTableRow& row) {
  append_csv_line(out, row, "trace", std::nullopt, std::nullopt);
}

void append_pair_csv_lines(std::string& out, const TraceTableRow& a, const TraceTableRow& b,
                           const Result<BidirectionalResult>& analysis) {
  std::optional<std::string> verdict;
  if (analysis && analysis->link.judged.verdict) verdict = verdict_word(*analysis->link.judged.verdict);
  append_csv_line(out, a, "pair", b.path, verdict);
  append_csv_line(out, b, "pair", a.path, verdict);
}

}  // namespace traceloom::core
