/*
 * Builds the table's lines by pairing the rows with pair_traces and then walking the rows in
 * order. Rows are matched to pairs by path, taking each path's first listing. A pair's line sits
 * at its A's first row, and any row whose path belongs to a pair emits no other line.
 */
#include "src/core/trace_lines.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace traceloom::core {

PairingFacts pairing_facts(const TraceTableRow& row) {
  if (row.error) return {row.path, row.file_name, {}, {}, {}, {}, {}};
  return {row.path, row.file_name, row.fibre_id, row.location_a, row.location_b, row.wavelength_nm,
          row.fibre_length_m};
}

std::vector<TraceLine> trace_lines(std::span<const TraceTableRow> rows, const HandPairings& hand) {
  std::vector<PairingFacts> facts;
  facts.reserve(rows.size());
  for (const TraceTableRow& row : rows) facts.push_back(pairing_facts(row));
  return trace_lines(std::span<const PairingFacts>(facts), hand);
}

std::vector<TraceLine> trace_lines(std::span<const PairingFacts> rows, const HandPairings& hand) {
  const std::vector<TracePair> pairs = pair_traces(rows, hand);

  std::unordered_map<std::string_view, std::size_t> first_listed;
  // emplace keeps the first index of a path listed twice, so pairs always point at first listings.
  for (std::size_t index = 0; index < rows.size(); ++index) first_listed.emplace(rows[index].path, index);
  std::unordered_set<std::string_view> paired;
  std::vector<std::optional<TraceLine>> pair_at(rows.size());
  for (const TracePair& pair : pairs) {
    const std::size_t a = first_listed.at(pair.a);
    pair_at[a] = TraceLine{a, first_listed.at(pair.b), pair.by_hand};
    paired.insert(rows[a].path);
    paired.insert(rows[*pair_at[a]->b].path);
  }

  std::vector<TraceLine> lines;
  // One pair line replaces two rows, so rows minus pairs is the exact count when no path is listed
  // twice.
  lines.reserve(rows.size() - pairs.size());
  for (std::size_t index = 0; index < rows.size(); ++index) {
    if (pair_at[index]) {
      lines.push_back(*pair_at[index]);
    } else if (!paired.contains(rows[index].path)) {
      lines.push_back({index, std::nullopt, false});
    }
  }
  return lines;
}

}  // namespace traceloom::core
