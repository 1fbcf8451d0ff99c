// The plotted form of a trace: one (distance in metres, level in dB) pair per
// stored sample, in sample order, and the metres between two samples.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "sor/types.h"
#include "support/result.h"

namespace traceloom::core {

struct OtdrDataSummary {
  std::vector<std::array<double, 2>> graph;
  // Sample i lies at step * double(i) metres: graph[i][0] is exactly that product.
  double step = 0;

  bool operator==(const OtdrDataSummary&) const = default;
};

inline constexpr const char* kNotPlottable = "Unable to load OTDR file data";

// Metres per second in vacuum; in a fibre, divided by its group index.
inline constexpr double kSpeedOfLight = 299792458;

// Fails with kNotPlottable unless the record has data points in exactly one
// scale-factor group and fixed parameters listing at least one data spacing.
Result<OtdrDataSummary> build_summary(const sor::SORFile& file);

// The reply text {"graph":[[distance,level],…]}, non-finite values as null,
// in the layout of to_json_text. Unlike every other reply it is streamed
// straight to text instead of built as a JSON value: a graph holds up to a
// million pairs, and core_bench measures the streamed reply of 256k samples
// at about a quarter of the time of the same reply through to_json_text
// (35 ms against 128 ms), without a JSON tree of the whole graph in memory.
std::string summary_json_text(const OtdrDataSummary& summary);

}  // namespace traceloom::core
