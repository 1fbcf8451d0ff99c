// The written forms of a judged link: the members a reply carries and the
// cells a CSV line carries, the same for a trace and for a pair.
#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "src/core/verdict.h"
#include "support/csv_line.h"

namespace traceloom::core {

// kVerdictPass, kVerdictFail, or null when nothing was judged.
nlohmann::json verdict_json(const std::optional<Verdict>& verdict);

// {event, distance_m, what, value, limit, text}; event (1-based) and
// distance_m null for a link limit.
nlohmann::json reason_json(const Reason& reason);

// Adds to `object`: link_start_m, link_end_m, link_length_m, link_loss_db,
// link_attenuation_db_per_km, link_start_event and link_end_event (1-based,
// null for a bound between events), fibre_end_event (1-based), verdict,
// reasons (every one) and warnings; figures null without a link.
void add_link_verdict_json(nlohmann::json& object, const LinkVerdict& verdict);

// The CSV cells of the same, in that order but without the event numbers:
// link figures, verdict, then the reasons' and the warnings' texts, each
// joined by "; " (an empty cell for none).
inline constexpr const char* kLinkVerdictCsvHeader =
    "link_start_m,link_end_m,link_length_m,link_loss_db,link_attenuation_db_per_km,verdict,reasons,warnings";
void append_link_verdict_csv(CsvLine& line, const LinkVerdict& verdict);

// The texts of the reasons about event `number` (1-based), joined by "; ";
// absent for none.
std::optional<std::string> event_reasons_text(const LinkVerdict& verdict, std::size_t number);

}  // namespace traceloom::core
