// The traces table's lines: a trace on a line of its own, or two traces shot
// from both ends of one fibre on one line (the pairing in trace_pairing.h).
// The window's table and traceloom-cli table list the same lines.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "src/core/trace_pairing.h"
#include "src/core/trace_table.h"

namespace traceloom::core {

// One line, by the positions of its rows.
struct TraceLine {
  std::size_t a = 0;             // the trace, or the pair's A
  std::optional<std::size_t> b;  // the pair's B; absent for a trace alone
  bool by_hand = false;          // a pair the user made
};

// What the pairing reads of a row. A failed row gives only its path and
// name, so it never pairs automatically.
PairingFacts pairing_facts(const TraceTableRow& row);

// The lines of `rows`, in their order: a pair stands where its A is first
// listed, and its traces give no other line; any other trace gives a line
// wherever it is listed (twice when listed twice).
std::vector<TraceLine> trace_lines(std::span<const TraceTableRow> rows, const HandPairings& hand);

// The same lines from what the pairing reads of each row (pairing_facts), for
// a caller that keeps only that much of each trace until the pairs are known.
std::vector<TraceLine> trace_lines(std::span<const PairingFacts> rows, const HandPairings& hand);

}  // namespace traceloom::core
