// The plotted form of a trace: one (distance in metres, level in dB) pair per
// stored sample, in sample order.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "sor/types.h"
#include "src/support/result.h"

namespace traceloom::core {

struct OtdrDataSummary {
  std::vector<std::array<double, 2>> graph;

  bool operator==(const OtdrDataSummary&) const = default;
};

inline constexpr const char* kNotPlottable = "Unable to load OTDR file data";

// Fails with kNotPlottable unless the record has data points in exactly one
// scale-factor group and fixed parameters listing at least one data spacing.
Result<OtdrDataSummary> build_summary(const sor::SORFile& file);

// {"graph":[[distance,level],…]}, non-finite values as null.
std::string summary_json_text(const OtdrDataSummary& summary);

}  // namespace traceloom::core
