/*
 * Writes a traces-table row in two forms. The JSON object has one member per row field, null for
 * each absent one, followed by the link verdict's members from add_link_verdict_json. The CSV
 * cells are appended to a CsvLine in a fixed order that the header's columns must follow.
 */
#include "src/core/trace_table_text.h"

#include "support/base64.h"
#include "support/json_text.h"
#include "support/utf8.h"

namespace traceloom::core {

using json = nlohmann::json;

json trace_table_row_json(const TraceTableRow& row) {
  json object = {
      {"path", with_invalid_utf8_replaced(row.path)},
      {"file_name", with_invalid_utf8_replaced(row.file_name)},
      {"error", json_or_null(row.error)},
      {"fibre_id", json_or_null(row.fibre_id)},
      {"cable_id", json_or_null(row.cable_id)},
      {"location_a", json_or_null(row.location_a)},
      {"location_b", json_or_null(row.location_b)},
      {"wavelength_nm", json_or_null(row.wavelength_nm)},
      {"pulse_width_ns", json_or_null(row.pulse_width_ns)},
      {"fibre_length_m", json_or_null(row.fibre_length_m)},
      {"end_to_end_loss_db", json_or_null(row.end_to_end_loss_db)},
      {"attenuation_db_per_km", json_or_null(row.attenuation_db_per_km)},
      {"optical_return_loss_db", json_or_null(row.optical_return_loss_db)},
      {"shown_events", row.shown_events},
      {"worst_non_reflective_loss_db", json_or_null(row.worst_non_reflective_loss_db)},
      {"worst_reflective_loss_db", json_or_null(row.worst_reflective_loss_db)},
      {"worst_reflectance_db", json_or_null(row.worst_reflectance_db)},
      {"limits_name", json_or_null(row.limits_name)},
      {"pass", json_or_null(row.pass)},
  };
  // JSON text must be UTF-8, but a file name need not be: its exact bytes
  // travel beside the readable form, so that a script can still open it.
  if (!is_valid_utf8(row.path)) object["path_bytes_base64"] = encode_base64(row.path);
  add_link_verdict_json(object, row.judged);
  return object;
}

void append_trace_table_csv_cells(CsvLine& line, const TraceTableRow& row) {
  // Each cell's place is its column: adding, dropping or moving one shifts every later column, so
  // the header has to change with it.
  line.text(row.path);
  line.text(row.file_name);
  line.text(row.error);
  line.text(row.fibre_id);
  line.text(row.cable_id);
  line.text(row.location_a);
  line.text(row.location_b);
  line.whole(row.wavelength_nm);
  line.whole(row.pulse_width_ns);
  line.number(row.fibre_length_m);
  line.number(row.end_to_end_loss_db);
  line.number(row.attenuation_db_per_km);
  line.number(row.optical_return_loss_db);
  line.whole(row.shown_events);
  line.number(row.worst_non_reflective_loss_db);
  line.number(row.worst_reflective_loss_db);
  line.number(row.worst_reflectance_db);
  // Here the verdict cells come before limits_name, whereas in the JSON object limits_name comes
  // before the verdict's members.
  append_link_verdict_csv(line, row.judged);
  line.text(row.limits_name);
}

}  // namespace traceloom::core
