// The JSON form of the decoded record, as the page receives it.
#pragma once

#include <nlohmann/json.hpp>

#include "sor/types.h"

namespace traceloom::core {

// Whether the record's two bulk arrays are written: the stored samples of each
// scale-factor group and the raw bytes of each vendor block. The page reads
// neither; they are most of a record's text.
enum class BulkArrays { included, left_out };

// Every member present (absent optionals as null), keys sorted, integers with
// their signedness, raw vendor bytes as an array of numbers. With
// BulkArrays::left_out, each data_points.scale_factors[k] and each
// proprietary_blocks[k] has no "data" member and is otherwise the same.
nlohmann::json record_json(const sor::SORFile& file, BulkArrays bulk = BulkArrays::included);

}  // namespace traceloom::core
