#include "src/core/summary.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/json_text.h"

namespace traceloom::core {
namespace {

// The summary streams its reply; it must come out exactly as the reply writer
// would write the same graph built as a JSON value.
TEST(SummaryReply, IsWrittenInTheRepliesOneLayout) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const OtdrDataSummary summary{{{0.0, 20.0},
                                 {0.20421829564032698, -0.0},
                                 {1e21, 1e-7},
                                 {std::numeric_limits<double>::quiet_NaN(), kInfinity},
                                 {-kInfinity, 125.0}}};
  nlohmann::json graph = nlohmann::json::array();
  for (const auto& [distance, level] : summary.graph) graph.push_back({distance, level});
  EXPECT_EQ(summary_json_text(summary), to_json_text({{"graph", graph}}));
  EXPECT_EQ(summary_json_text(OtdrDataSummary{}), R"({"graph":[]})");
}

}  // namespace
}  // namespace traceloom::core
