// Fuzzes the limits file reader: whatever the bytes, reading must not crash,
// limits that read keep the rules the reader promises (link limits off or at
// least 0), and judging a link by them writes every reason whatever the
// figures (a limit of -1e300 fails every event and prints in full).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "src/core/limits_file.h"
#include "src/core/verdict.h"

namespace {

using traceloom::core::LinkEvent;

// Numbered by their place (no stored numbers), as a pair's rows are.
const std::vector<LinkEvent> kLink = {
    {0, true, 0.5, {-45.0, std::nullopt}, 0.2, std::nullopt},
    {1000, true, 0.4, {-50.0, -30.0}, 0.2, std::nullopt},
    {4000, false, 0.1, {}, std::nullopt, std::nullopt},
    {6000, false, std::nullopt, {}, 0.2, std::nullopt},
    {9000, true, 0.3, {-52.0, std::nullopt}, 0.2, std::nullopt},
    {10000, true, 0, {-14.7, std::nullopt}, 0.2, std::nullopt},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto limits = traceloom::core::limits_from_text(text);
  if (!limits) return 0;
  for (const auto& limit : {limits->max_link_loss_db, limits->max_attenuation_db_per_km}) {
    if (limit && !(*limit >= 0)) std::abort();
  }
  for (const traceloom::core::CordLengths cords : {traceloom::core::CordLengths{}, {1000, 1000}}) {
    const auto verdict = traceloom::core::judge_link(kLink, kLink.size() - 1, cords, *limits,
                                                     traceloom::core::Reflectances::kBothDirections);
    if (!verdict.verdict || (*verdict.verdict == traceloom::core::Verdict::kFail) == verdict.reasons.empty()) {
      std::abort();
    }
  }
  return 0;
}
