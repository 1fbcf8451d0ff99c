// The JSON form of the decoded record, as the page receives it.
#pragma once

#include <nlohmann/json.hpp>

#include "sor/types.h"

namespace traceloom::sor {

// Every member present (absent optionals as null), keys sorted, integers with
// their signedness, raw vendor bytes as an array of numbers.
nlohmann::json to_json(const SORFile& file);

}  // namespace traceloom::sor
