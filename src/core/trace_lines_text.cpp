/*
 * Writes the table's lines as JSON values, JSON text and CSV rows. A single trace is its row's
 * JSON plus a "kind" member. A pair carries both rows, their paths and whether it was made by
 * hand, plus the analysis or its error. pair_line_text splices an analysis already written as text
 * into the pair's text in key order, without parsing it back. The CSV forms append the kind, the
 * partner's path and the verdict after the table's own cells.
 */
#include "src/core/trace_lines_text.h"

#include <optional>
#include <string_view>

#include "src/core/bidirectional_text.h"
#include "src/core/trace_table_text.h"
#include "support/csv_line.h"
#include "support/json_text.h"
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

// A pair line's members but its analysis.
json pair_line_members(const TraceTableRow& a, const TraceTableRow& b, bool by_hand) {
  return {
      {"kind", "pair"},
      {"paths", json::array({with_invalid_utf8_replaced(a.path), with_invalid_utf8_replaced(b.path)})},
      {"by_hand", by_hand},
      {"a", trace_table_row_json(a)},
      {"b", trace_table_row_json(b)},
  };
}

// The text of `object` with the member `key` added, its value `value_text`
// written already: in its place in ascending key order, as to_json_text
// writes every object.
std::string text_with_member(const json& object, std::string_view key, std::string_view value_text) {
  std::string out = "{";
  bool placed = false;
  const auto append_member = [&out](std::string_view name, std::string_view text) {
    // Any member already written makes out longer than the opening brace, so a comma goes before
    // every member but the first.
    if (out.size() > 1) out += ',';
    append_json_string(out, name);
    out += ':';
    out += text;
  };
  for (auto member = object.begin(); member != object.end(); ++member) {
    // Keys compare as strings, so in a pair line "analysis" lands after "a" and before
    // "analysis_error". This relies on the object yielding its members in ascending key order.
    if (!placed && std::string_view(member.key()) > key) {
      append_member(key, value_text);
      placed = true;
    }
    append_member(member.key(), to_json_text(member.value()));
  }
  if (!placed) append_member(key, value_text);
  out += '}';
  return out;
}

}  // namespace

json trace_line_json(const TraceTableRow& row) {
  json line = trace_table_row_json(row);
  line["kind"] = "trace";
  return line;
}

json pair_line_json(const TraceTableRow& a, const TraceTableRow& b, bool by_hand,
                    const Result<BidirectionalResult>& analysis) {
  json line = pair_line_members(a, b, by_hand);
  line["analysis"] = analysis ? bidirectional_json(*analysis) : json(nullptr);
  line["analysis_error"] = analysis ? json(nullptr) : json(analysis.error().message());
  return line;
}

std::string pair_line_text(const TraceTableRow& a, const TraceTableRow& b, bool by_hand,
                           const Result<std::string>& analysis_text) {
  json line = pair_line_members(a, b, by_hand);
  line["analysis_error"] = analysis_text ? json(nullptr) : json(analysis_text.error().message());
  // When the analysis failed, its member is the literal null, and analysis_error holds the
  // message.
  return text_with_member(line, "analysis", analysis_text ? std::string_view(*analysis_text) : "null");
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
  // The verdict is given only when the analysis succeeded and reached one. Both rows of the pair
  // carry it, each naming the other's path.
  if (analysis && analysis->link.judged.verdict) verdict = verdict_word(*analysis->link.judged.verdict);
  append_csv_line(out, a, "pair", b.path, verdict);
  append_csv_line(out, b, "pair", a.path, verdict);
}

}  // namespace traceloom::core
