// The written forms of the traces table's lines: the JSON objects
// get_trace_table answers and traceloom-cli table prints as JSON lines, and
// the CSV rows, one per trace, that the command-line tool prints.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "src/core/bidirectional.h"
#include "src/core/trace_table.h"
#include "support/result.h"

namespace traceloom::core {

// A trace alone: {"kind": "trace"} and every member of its row
// (trace_table_row_json), so that what reads rows reads these lines too.
nlohmann::json trace_line_json(const TraceTableRow& row);

// A pair: {"kind": "pair", "paths": [A, B], "by_hand", "a" and "b" (each the
// row's JSON), "analysis" (bidirectional_json, or null when it failed),
// "analysis_error" (why it failed, or null)}.
nlohmann::json pair_line_json(const TraceTableRow& a, const TraceTableRow& b, bool by_hand,
                              const Result<BidirectionalResult>& analysis);

// The same line's JSON text, with the analysis given as its JSON text already
// written (or why it failed), as the kept analyses hold it: to_json_text of
// pair_line_json, without writing the analysis again.
std::string pair_line_text(const TraceTableRow& a, const TraceTableRow& b, bool by_hand,
                           const Result<std::string>& analysis_text);

// The CSV header line: the row's columns (kTraceTableCsvColumns), then `kind`
// ("trace" or "pair"), `paired_with` (the other trace's path, empty for a
// trace alone) and `pair_verdict` (the pair's "pass" or "fail"; empty for a
// trace alone, or when the pair was not analysed or not judged).
std::string trace_lines_csv_header();

// Appends the CSV row of a trace alone.
void append_trace_csv_line(std::string& out, const TraceTableRow& row);

// Appends the CSV rows of a pair: A's, then B's.
void append_pair_csv_lines(std::string& out, const TraceTableRow& a, const TraceTableRow& b,
                           const Result<BidirectionalResult>& analysis);

}  // namespace traceloom::core
