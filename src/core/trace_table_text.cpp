#include "src/core/trace_table_text.h"

#include <optional>

#include "src/support/json_text.h"

namespace traceloom::core {
namespace {

using json = nlohmann::json;

template <typename T>
json value_or_null(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

// Cells after the first begin with their comma.
class CsvLine {
 public:
  explicit CsvLine(std::string& out) : out_(out) {}

  void text(const std::optional<std::string>& value) {
    separate();
    if (!value) return;
    out_ += '"';
    for (const char c : *value) {
      if (c == '"') out_ += '"';
      out_ += c;
    }
    out_ += '"';
  }

  void number(const std::optional<double>& value) {
    separate();
    if (value) append_double(out_, *value);
  }

  void whole(const std::optional<int>& value) {
    separate();
    if (value) out_ += std::to_string(*value);
  }

  void verdict(const std::optional<bool>& pass) {
    separate();
    if (pass) out_ += *pass ? "pass" : "fail";
  }

  void end() { out_ += '\n'; }

 private:
  void separate() {
    if (!first_) out_ += ',';
    first_ = false;
  }

  std::string& out_;
  bool first_ = true;
};

}  // namespace

json trace_table_row_json(const TraceTableRow& row) {
  return {
      {"path", row.path},
      {"file_name", row.file_name},
      {"error", value_or_null(row.error)},
      {"fibre_id", value_or_null(row.fibre_id)},
      {"cable_id", value_or_null(row.cable_id)},
      {"location_a", value_or_null(row.location_a)},
      {"location_b", value_or_null(row.location_b)},
      {"wavelength_nm", value_or_null(row.wavelength_nm)},
      {"pulse_width_ns", value_or_null(row.pulse_width_ns)},
      {"fibre_length_m", value_or_null(row.fibre_length_m)},
      {"end_to_end_loss_db", value_or_null(row.end_to_end_loss_db)},
      {"attenuation_db_per_km", value_or_null(row.attenuation_db_per_km)},
      {"optical_return_loss_db", value_or_null(row.optical_return_loss_db)},
      {"shown_events", row.shown_events},
      {"worst_non_reflective_loss_db", value_or_null(row.worst_non_reflective_loss_db)},
      {"worst_reflective_loss_db", value_or_null(row.worst_reflective_loss_db)},
      {"worst_reflectance_db", value_or_null(row.worst_reflectance_db)},
      {"pass", value_or_null(row.pass)},
  };
}

void append_trace_table_csv_line(std::string& out, const TraceTableRow& row) {
  CsvLine line(out);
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
  line.verdict(row.pass);
  line.end();
}

}  // namespace traceloom::core
