/*
 * Writes a LinkVerdict as JSON members and CSV cells, so a trace row and a pair row write it
 * alike. Without a link, the link figures become null in JSON and an empty cell in CSV. The stored
 * 0-based indices become 1-based event numbers. Reasons and warnings are arrays in JSON but one ";
 * "-joined cell in CSV.
 */
#include "src/core/verdict_text.h"

#include <string>
#include <vector>

#include "support/json_text.h"

namespace traceloom::core {
namespace {

using json = nlohmann::json;

std::optional<std::size_t> event_number(const std::optional<std::size_t>& index) {
  if (!index) return std::nullopt;
  // Index 6 becomes event 7; an absent index stays absent.
  return *index + 1;
}

std::string joined(const std::vector<std::string>& texts) {
  std::string text;
  // The separator goes between parts only, so ["a","b"] gives "a; b".
  for (const std::string& part : texts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

// No texts leave the cell empty.
std::optional<std::string> texts_cell(const std::vector<std::string>& texts) {
  // Absent rather than "", so the CSV cell is empty instead of an empty text.
  if (texts.empty()) return std::nullopt;
  return joined(texts);
}

std::vector<std::string> reason_texts(const LinkVerdict& verdict) {
  std::vector<std::string> texts;
  for (const Reason& reason : verdict.reasons) texts.push_back(reason.text);
  return texts;
}

}  // namespace

json verdict_json(const std::optional<Verdict>& verdict) {
  return verdict ? json(verdict_word(*verdict)) : json(nullptr);
}

json reason_json(const Reason& reason) {
  return {
      {"event", json_or_null(reason.event)},
      {"distance_m", json_or_null(reason.distance_m)},
      {"what", reason.what},
      {"value", reason.value},
      {"limit", reason.limit},
      {"text", reason.text},
  };
}

void add_link_verdict_json(json& object, const LinkVerdict& verdict) {
  const std::optional<LinkSpan>& link = verdict.link;
  json reasons = json::array();
  for (const Reason& reason : verdict.reasons) reasons.push_back(reason_json(reason));
  object["link_start_m"] = link ? json(link->start.distance_m) : json(nullptr);
  object["link_end_m"] = link ? json(link->end.distance_m) : json(nullptr);
  object["link_length_m"] = link ? json(link->length_m) : json(nullptr);
  object["link_loss_db"] = link ? json(link->loss_db) : json(nullptr);
  // The attenuation can be null even with a link.
  object["link_attenuation_db_per_km"] = link ? json_or_null(link->attenuation_db_per_km) : json(nullptr);
  // A bound that is not at an event gives null even with a link.
  object["link_start_event"] = link ? json_or_null(event_number(link->start.event)) : json(nullptr);
  object["link_end_event"] = link ? json_or_null(event_number(link->end.event)) : json(nullptr);
  object["fibre_end_event"] = json_or_null(event_number(verdict.fibre_end));
  object["verdict"] = verdict_json(verdict.verdict);
  object["reasons"] = std::move(reasons);
  // Always an array, even when there are no warnings.
  object["warnings"] = verdict.warnings;
}

void append_link_verdict_csv(CsvLine& line, const LinkVerdict& verdict) {
  const std::optional<LinkSpan>& link = verdict.link;
  // The cells must keep the order of kLinkVerdictCsvHeader.
  line.number(link ? std::optional(link->start.distance_m) : std::nullopt);
  line.number(link ? std::optional(link->end.distance_m) : std::nullopt);
  line.number(link ? std::optional(link->length_m) : std::nullopt);
  line.number(link ? std::optional(link->loss_db) : std::nullopt);
  line.number(link ? link->attenuation_db_per_km : std::nullopt);
  // With no verdict the cell is empty rather than a word.
  if (verdict.verdict) line.word(verdict_word(*verdict.verdict));
  else line.text(std::nullopt);
  line.text(texts_cell(reason_texts(verdict)));
  line.text(texts_cell(verdict.warnings));
}

std::optional<std::string> event_reasons_text(const LinkVerdict& verdict, std::size_t number) {
  std::vector<std::string> texts;
  for (const Reason& reason : verdict.reasons) {
    // Reason events are already 1-based, so `number` compares directly; link-limit reasons, with
    // no event, never match.
    if (reason.event == number) texts.push_back(reason.text);
  }
  return texts_cell(texts);
}

}  // namespace traceloom::core
