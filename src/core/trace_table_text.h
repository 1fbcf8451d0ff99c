// The written forms of a traces-table row: the JSON object the command answers
// (and the command-line tool prints as JSON lines), and its CSV cells.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "src/core/trace_table.h"
#include "src/core/verdict_text.h"
#include "support/csv_line.h"

namespace traceloom::core {

// Every member of the row under its name in trace_table.h, an absent value as
// null, with the judged link's members (add_link_verdict_json) in place of
// `judged`. A path that is not UTF-8 is written with U+FFFD for its ill-formed
// bytes (in `path` and `file_name`), and its exact bytes in Base64 under
// `path_bytes_base64`, a member only such a row has.
nlohmann::json trace_table_row_json(const TraceTableRow& row);

// The CSV columns: the member names in the row's order, the judged link's
// cells (append_link_verdict_csv) in place of `judged` and `pass`.
inline constexpr std::string_view kTraceTableCsvColumns =
    "path,file_name,error,fibre_id,cable_id,location_a,location_b,wavelength_nm,pulse_width_ns,"
    "fibre_length_m,end_to_end_loss_db,attenuation_db_per_km,optical_return_loss_db,shown_events,"
    "worst_non_reflective_loss_db,worst_reflective_loss_db,worst_reflectance_db,"
    "link_start_m,link_end_m,link_length_m,link_loss_db,link_attenuation_db_per_km,verdict,reasons,warnings,"
    "limits_name";

// Appends the row's cells to a CSV line (RFC 4180): a text holding a comma,
// a quote or a line break quoted, each quote doubled, so that it stays in its
// cell; numbers in the JSON number layout; `verdict` as "pass" or "fail". An
// absent value is an empty cell, told apart from an empty text ("").
void append_trace_table_csv_cells(CsvLine& line, const TraceTableRow& row);

}  // namespace traceloom::core
