#include "src/core/bidirectional_text.h"

#include <optional>

#include "src/support/json_text.h"

namespace traceloom::core {
namespace {

using json = nlohmann::json;

json figure(std::optional<double> value) { return value ? json(*value) : json(nullptr); }

json event_json(const AlignedEvent& event) {
  return {
      {"position_m", event.position_m},
      {"kind", event.kind},
      {"loss_a_to_b_db", figure(event.loss_a_to_b_db)},
      {"loss_b_to_a_db", figure(event.loss_b_to_a_db)},
      {"loss_average_db", figure(event.loss_average_db)},
      {"reflectance_a_to_b_db", figure(event.reflectance_a_to_b_db)},
      {"reflectance_b_to_a_db", figure(event.reflectance_b_to_a_db)},
      {"seen_from", seen_from_word(event.seen_from)},
      {"pass", event.pass},
  };
}

json section_json(const Section& section) {
  return {
      {"from_m", section.from_m},
      {"to_m", section.to_m},
      {"attenuation_a_to_b_db_per_km", figure(section.attenuation_a_to_b_db_per_km)},
      {"attenuation_b_to_a_db_per_km", figure(section.attenuation_b_to_a_db_per_km)},
      {"attenuation_average_db_per_km", figure(section.attenuation_average_db_per_km)},
  };
}

json link_json(const LinkFigures& link) {
  json sections = json::array();
  for (const Section& section : link.sections) sections.push_back(section_json(section));
  return {
      {"length_a_to_b_m", link.length_a_to_b_m},
      {"length_b_to_a_m", link.length_b_to_a_m},
      {"length_difference_m", link.length_difference_m},
      {"end_to_end_loss_a_to_b_db", figure(link.end_to_end_loss_a_to_b_db)},
      {"end_to_end_loss_b_to_a_db", figure(link.end_to_end_loss_b_to_a_db)},
      {"end_to_end_loss_average_db", figure(link.end_to_end_loss_average_db)},
      {"optical_return_loss_a_to_b_db", figure(link.optical_return_loss_a_to_b_db)},
      {"optical_return_loss_b_to_a_db", figure(link.optical_return_loss_b_to_a_db)},
      {"sections", sections},
      {"pass", link.pass},
  };
}

void append_cell(std::string& out, std::optional<double> value) {
  out += ',';
  if (value) append_double(out, *value);
}

// A cell quoted as CSV requires: in double quotes, each quote doubled.
void append_text_cell(std::string& out, const std::string& text) {
  out += ",\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  out += '"';
}

}  // namespace

json bidirectional_json(const BidirectionalResult& result) {
  json events = json::array();
  for (const AlignedEvent& event : result.events) events.push_back(event_json(event));
  return {{"events", events}, {"link", link_json(result.link)}, {"tolerance_m", result.tolerance_m}};
}

std::string bidirectional_csv(const BidirectionalResult& result) {
  std::string out =
      "position_m,kind,seen_from,loss_a_to_b_db,loss_b_to_a_db,loss_average_db,"
      "reflectance_a_to_b_db,reflectance_b_to_a_db,pass\n";
  for (const AlignedEvent& event : result.events) {
    append_double(out, event.position_m);
    append_text_cell(out, event.kind);
    out += ',';
    out += seen_from_word(event.seen_from);
    append_cell(out, event.loss_a_to_b_db);
    append_cell(out, event.loss_b_to_a_db);
    append_cell(out, event.loss_average_db);
    append_cell(out, event.reflectance_a_to_b_db);
    append_cell(out, event.reflectance_b_to_a_db);
    out += event.pass ? ",pass\n" : ",fail\n";
  }
  return out;
}

}  // namespace traceloom::core
