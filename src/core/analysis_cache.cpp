#include "src/core/analysis_cache.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "src/core/bidirectional.h"
#include "src/core/bidirectional_text.h"
#include "src/core/opened_traces.h"
#include "support/json_text.h"

namespace traceloom::core {
namespace {

// A text told apart from any other: its length, then itself, since a path may
// hold any byte.
void append_part(std::string& key, const std::string& text) {
  key += std::to_string(text.size());
  key += ':';
  key += text;
}

// Every input written exactly: the shortest text of a double reads back to
// the same double, so different inputs never share a key.
std::string key_of(const std::string& path_a, const std::string& path_b, const AnalysisInputs& inputs) {
  const nlohmann::json written = {
      {"tolerance_m", json_or_null(inputs.tolerance_m)},
      {"max_non_reflective_loss_db", inputs.limits.max_non_reflective_loss_db},
      {"max_reflective_loss_db", inputs.limits.max_reflective_loss_db},
      {"max_reflectance_db", inputs.limits.max_reflectance_db},
      {"max_link_loss_db", json_or_null(inputs.limits.max_link_loss_db)},
      {"max_attenuation_db_per_km", json_or_null(inputs.limits.max_attenuation_db_per_km)},
      {"limits_name", json_or_null(inputs.limits.name)},
      {"launch_cord_m", inputs.cords.launch_m},
      {"receive_cord_m", inputs.cords.receive_m},
  };
  std::string key;
  append_part(key, path_a);
  append_part(key, path_b);
  key += to_json_text(written);
  return key;
}

Result<std::string> written(const Result<BidirectionalResult>& analysis) {
  if (!analysis) return analysis.error();
  return to_json_text(bidirectional_json(*analysis));
}

}  // namespace

SharedAnalysis AnalysisCache::analyse(const OpenedTraces& traces, const std::string& path_a,
                                      const std::string& path_b, const AnalysisInputs& inputs) {
  std::string key = key_of(path_a, path_b, inputs);
  std::uint64_t forgets_before = 0;
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = by_key_.find(key); found != by_key_.end()) {
      entries_.splice(entries_.begin(), entries_, found->second);
      return found->second->analysis;
    }
    forgets_before = forgets_;
  }
  // Worked out without the lock: other commands go on meanwhile.
  auto analysis = std::make_shared<const Result<std::string>>(
      written(analyse_opened(traces, path_a, path_b, inputs.tolerance_m, inputs.limits, inputs.cords)));
  std::list<Entry> evicted;
  {
    const std::lock_guard lock(mutex_);
    if (forgets_ != forgets_before || by_key_.contains(key)) return analysis;
    entries_.push_front({key, path_a, path_b, analysis});
    by_key_.emplace(std::move(key), entries_.begin());
    if (entries_.size() > kCapacity) {
      by_key_.erase(entries_.back().key);
      evicted.splice(evicted.begin(), entries_, std::prev(entries_.end()));
    }
  }
  return analysis;
}

void AnalysisCache::forget(const std::string& path) {
  // Taken out under the lock, destroyed after it.
  std::list<Entry> dropped;
  const std::lock_guard lock(mutex_);
  ++forgets_;
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    const auto next = std::next(entry);
    if (entry->path_a == path || entry->path_b == path) {
      by_key_.erase(entry->key);
      dropped.splice(dropped.end(), entries_, entry);
    }
    entry = next;
  }
}

std::size_t AnalysisCache::size() const {
  const std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace traceloom::core
