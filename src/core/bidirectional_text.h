// The written forms of a bidirectional result: the JSON value the command
// answers and the CSV table the command-line tool prints.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "src/core/bidirectional.h"

namespace traceloom::core {

// {"events": [...], "link": {...}, "tolerance_m": m, "limits_name": name}:
// every figure of the result under its member name in bidirectional.h, an
// absent figure as null, `seen_from` as its word. Each event also carries its
// own `reasons` and `verdict` (verdict_text.h); the link carries the judged
// link's members (add_link_verdict_json, events numbered by row).
nlohmann::json bidirectional_json(const BidirectionalResult& result);

// One header row, then one row per aligned event, lines ending "\n". Numbers
// in the JSON number layout, an absent figure as an empty cell, `in_link` as
// "true" or "false", `verdict` as "pass" or "fail" (empty when not judged),
// `reasons` the event's reasons' texts joined by "; ", then each direction's
// position and loss source and the unmeasured reason (columns added after the
// first eleven, so that readers of those keep working). The link figures are
// in the JSON form only.
std::string bidirectional_csv(const BidirectionalResult& result);

}  // namespace traceloom::core
