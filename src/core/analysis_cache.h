// The analyses of opened traces shot from both ends of one fibre, kept so
// that the traces table and the "Both directions" view, which ask for the same
// pairs again whenever a trace is opened or a setting changes, work each one
// out once. An analysis is kept under its two paths and every input that
// changes it, and dropped as soon as either trace is opened again or closed,
// so what is served always reads the records open now.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "src/core/verdict.h"
#include "support/result.h"

namespace traceloom::core {

class OpenedTraces;

// What decides an analysis besides its two traces.
struct AnalysisInputs {
  std::optional<double> tolerance_m;  // absent: the analysis's default
  AcceptanceLimits limits;
  CordLengths cords;
};

// An analysis as kept: its JSON text as analyse_bidirectional answers it, or
// why the two traces cannot be analysed together. Kept written, since every
// caller sends it on as text: a table asked again with nothing changed writes
// no analysis again. Shared, so that a caller still holds it after it is
// dropped.
using SharedAnalysis = std::shared_ptr<const Result<std::string>>;

// Safe to use from several threads.
class AnalysisCache {
 public:
  // The most analyses kept; the one used longest ago goes first. A window's
  // table of 288 pairs fits several times over, each analysis a few KB of text.
  static constexpr std::size_t kCapacity = 1024;

  // The analysis of the opened traces A and B with `inputs`, as
  // analyse_opened gives it, written by bidirectional_json: the one kept,
  // else worked out now and kept,
  // unless a trace was opened or closed while it was worked out (that
  // analysis may have read a record that is no longer open).
  SharedAnalysis analyse(const OpenedTraces& traces, const std::string& path_a, const std::string& path_b,
                         const AnalysisInputs& inputs);

  // Drops every analysis of `path`: called once its record has changed or
  // gone, so no analysis of the old record is served again.
  void forget(const std::string& path);

  // How many analyses are kept.
  std::size_t size() const;

 private:
  struct Entry {
    std::string key;
    std::string path_a;
    std::string path_b;
    SharedAnalysis analysis;
  };

  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // guarded by mutex_; the one used last first
  std::unordered_map<std::string, std::list<Entry>::iterator> by_key_;  // guarded by mutex_
  std::uint64_t forgets_ = 0;  // guarded by mutex_; how many times forget ran
};

}  // namespace traceloom::core
