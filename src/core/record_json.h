// The JSON form of the decoded record, as the page receives it.
#pragma once

#include <nlohmann/json.hpp>

#include "sor/types.h"

namespace traceloom::core {

// Every member present (absent optionals as null), keys sorted, integers with
// their signedness, raw vendor bytes as an array of numbers.
nlohmann::json record_json(const sor::SORFile& file);

}  // namespace traceloom::core
