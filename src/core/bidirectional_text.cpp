/*
 * Turns a bidirectional analysis into its reply JSON and its CSV table. Each aligned event is
 * numbered by its 1-based position in `events`, the numbering the link verdict's reasons use, and
 * both forms pick an event's reasons out by that number. Absent optional figures become JSON null,
 * or an empty CSV field. The link object carries the link figures, the sections in order, and the
 * members that add_link_verdict_json adds.
 */
#include "src/core/bidirectional_text.h"

#include "src/core/verdict_text.h"
#include "support/csv_line.h"
#include "support/json_text.h"

namespace traceloom::core {
namespace {

using json = nlohmann::json;

// An absent source means that direction has no loss figure, so it shows as null rather than a
// word.
json source_json(const std::optional<LossSource>& source) {
  return source ? json(loss_source_word(*source)) : json(nullptr);
}

// `number` must be this event's 1-based index in `events`. Only reasons whose event equals it are
// kept, so an event with no reasons gets an empty array. The whole reason list is scanned once per
// event.
json event_json(const AlignedEvent& event, std::size_t number, const LinkVerdict& judged) {
  json reasons = json::array();
  for (const Reason& reason : judged.reasons) {
    if (reason.event == number) reasons.push_back(reason_json(reason));
  }
  return {
      {"position_m", event.position_m},
      {"position_a_to_b_m", json_or_null(event.position_a_to_b_m)},
      {"position_b_to_a_m", json_or_null(event.position_b_to_a_m)},
      {"kind", event.kind},
      {"loss_a_to_b_db", json_or_null(event.loss_a_to_b_db)},
      {"loss_b_to_a_db", json_or_null(event.loss_b_to_a_db)},
      {"loss_a_to_b_source", source_json(event.loss_a_to_b_source)},
      {"loss_b_to_a_source", source_json(event.loss_b_to_a_source)},
      {"unmeasured_reason", json_or_null(event.unmeasured_reason)},
      {"loss_average_db", json_or_null(event.loss_average_db)},
      {"reflectance_a_to_b_db", json_or_null(event.reflectance_a_to_b_db)},
      {"reflectance_b_to_a_db", json_or_null(event.reflectance_b_to_a_db)},
      {"seen_from", seen_from_word(event.seen_from)},
      {"event_a", json_or_null(event.event_a)},
      {"event_b", json_or_null(event.event_b)},
      {"in_link", event.in_link},
      {"verdict", verdict_json(event.verdict)},
      {"reasons", std::move(reasons)},
      {"pass", event.pass},
  };
}

json section_json(const Section& section) {
  return {
      {"from_m", section.from_m},
      {"to_m", section.to_m},
      {"attenuation_a_to_b_db_per_km", json_or_null(section.attenuation_a_to_b_db_per_km)},
      {"attenuation_b_to_a_db_per_km", json_or_null(section.attenuation_b_to_a_db_per_km)},
      {"attenuation_average_db_per_km", json_or_null(section.attenuation_average_db_per_km)},
  };
}

// Sections keep the order they were found in, each one lying between two neighbouring rows.
json link_json(const LinkFigures& link) {
  json sections = json::array();
  for (const Section& section : link.sections) sections.push_back(section_json(section));
  json object = {
      {"length_a_to_b_m", link.length_a_to_b_m},
      {"length_b_to_a_m", link.length_b_to_a_m},
      {"length_difference_m", link.length_difference_m},
      {"end_to_end_loss_a_to_b_db", json_or_null(link.end_to_end_loss_a_to_b_db)},
      {"end_to_end_loss_b_to_a_db", json_or_null(link.end_to_end_loss_b_to_a_db)},
      {"end_to_end_loss_average_db", json_or_null(link.end_to_end_loss_average_db)},
      {"optical_return_loss_a_to_b_db", json_or_null(link.optical_return_loss_a_to_b_db)},
      {"optical_return_loss_b_to_a_db", json_or_null(link.optical_return_loss_b_to_a_db)},
      {"sections", sections},
      {"fibre_end_event_a", link.fibre_end_event_a},
      {"fibre_end_event_b", link.fibre_end_event_b},
      {"pass", link.pass},
  };
  // The verdict members are added once the figure members above are in place.
  add_link_verdict_json(object, link.judged);
  return object;
}

}  // namespace

json bidirectional_json(const BidirectionalResult& result) {
  json events = json::array();
  // Adding 1 to i gives the 1-based number that judge_pair gave this row's reasons, since rows are
  // judged in the order shown.
  for (std::size_t i = 0; i < result.events.size(); ++i) {
    events.push_back(event_json(result.events[i], i + 1, result.link.judged));
  }
  return {{"events", events},
          {"link", link_json(result.link)},
          {"tolerance_m", result.tolerance_m},
          {"limits_name", json_or_null(result.limits_name)}};
}

std::string bidirectional_csv(const BidirectionalResult& result) {
  // The column order here must match the order of the calls in the loop below. The position,
  // source and reason columns come last, after the verdict and its reasons.
  std::string out =
      "position_m,kind,seen_from,loss_a_to_b_db,loss_b_to_a_db,loss_average_db,"
      "reflectance_a_to_b_db,reflectance_b_to_a_db,in_link,verdict,reasons,"
      "position_a_to_b_m,position_b_to_a_m,loss_a_to_b_source,loss_b_to_a_source,unmeasured_reason\n";
  for (std::size_t i = 0; i < result.events.size(); ++i) {
    const AlignedEvent& event = result.events[i];
    CsvLine line(out);
    line.number(event.position_m);
    line.text(event.kind);
    line.word(seen_from_word(event.seen_from));
    line.number(event.loss_a_to_b_db);
    line.number(event.loss_b_to_a_db);
    line.number(event.loss_average_db);
    line.number(event.reflectance_a_to_b_db);
    line.number(event.reflectance_b_to_a_db);
    line.word(event.in_link ? "true" : "false");
    // With no verdict the field is left empty, not written as a word.
    if (event.verdict) line.word(verdict_word(*event.verdict));
    else line.text(std::nullopt);
    // Several reasons for one event share this single text field.
    line.text(event_reasons_text(result.link.judged, i + 1));
    line.number(event.position_a_to_b_m);
    line.number(event.position_b_to_a_m);
    // The two sources go out in header order, A-to-B and then B-to-A, and each is empty when that
    // direction has no figure.
    for (const std::optional<LossSource>& source : {event.loss_a_to_b_source, event.loss_b_to_a_source}) {
      if (source) line.word(loss_source_word(*source));
      else line.text(std::nullopt);
    }
    line.text(event.unmeasured_reason);
    line.end();
  }
  return out;
}

}  // namespace traceloom::core
