// The page's two bulk fetches of an opened trace, leaner than the get_summary
// and get_sorfile replies they stand for: the plotted levels as bytes instead
// of number texts, and the record without the arrays the page never reads.
#pragma once

#include <string>

#include "sor/types.h"
#include "src/core/opened_traces.h"
#include "src/core/summary.h"
#include "support/result.h"

namespace traceloom::core {

// [step, level_0, level_1, ...] as little-endian IEEE 754 doubles: the
// summary's own values, so sample i lies at step * double(i) metres exactly
// as in its graph.
std::string samples_bytes(const OtdrDataSummary& summary);

// The record's reply text as get_sorfile writes it, without the two bulk
// arrays (BulkArrays::left_out).
std::string lean_record_text(const sor::SORFile& file);

// The bodies for `path`. Both answer only for a path open_sorfile has
// opened, like get_sorfile: kNoRecord otherwise. The samples then fail with
// kNoSummary, as get_summary does, for a trace that cannot be plotted.
Result<std::string> samples_body(const OpenedTraces& traces, const std::string& path);
Result<std::string> lean_record_body(const OpenedTraces& traces, const std::string& path);

}  // namespace traceloom::core
