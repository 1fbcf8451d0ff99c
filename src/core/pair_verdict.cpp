/*
 * Turns a bidirectional result's aligned rows into the single judge's event list, runs judge_link
 * on it, then copies each row's share of the verdict back and adds one-way loss warnings. Rows and
 * judged events are read by the same index, so the list must keep one event per row, in order.
 */
#include "src/core/pair_verdict.h"

#include <vector>

#include "src/core/verdict_texts.h"

namespace traceloom::core {
namespace {

// The first figure present.
std::optional<double> first_of(std::optional<double> x, std::optional<double> y, std::optional<double> z = {}) {
  return x ? x : y ? y : z;
}

}  // namespace

void judge_pair(BidirectionalResult& result, const CordLengths& cords, const AcceptanceLimits& limits) {
  LinkFigures& link = result.link;
  std::vector<LinkEvent> events;
  // Stays at the row count when no row holds A's fibre end; when several do, the last wins.
  std::size_t fibre_end = result.events.size();
  for (std::size_t i = 0; i < result.events.size(); ++i) {
    const AlignedEvent& row = result.events[i];
    const bool end_of_a = row.event_a == link.fibre_end_event_a;
    const bool end_of_b = row.event_b == link.fibre_end_event_b;
    if (end_of_a) fibre_end = i;
    std::optional<double> lead_in;
    if (i > 0) {
      // Section i-1 lies between rows i-1 and i, so it is row i's lead-in; the first row has none.
      const Section& section = link.sections[i - 1];
      lead_in = first_of(section.attenuation_average_db_per_km, section.attenuation_a_to_b_db_per_km,
                         section.attenuation_b_to_a_db_per_km);
    }
    events.push_back({.distance_m = row.position_m,
                      .reflective = row.reflective,
                      .loss_db = first_of(row.loss_average_db, row.loss_a_to_b_db, row.loss_b_to_a_db),
                      .reflectances_db = {end_of_a ? std::nullopt : row.reflectance_a_to_b_db,
                                          end_of_b ? std::nullopt : row.reflectance_b_to_a_db},
                      .lead_in_attenuation_db_per_km = lead_in,
                      .number = std::nullopt});  // a pair's rows are numbered by their place
  }
  link.judged = judge_link(events, fibre_end, cords, limits, Reflectances::kBothDirections);
  for (std::size_t i = 0; i < result.events.size(); ++i) {
    AlignedEvent& row = result.events[i];
    row.in_link = link.judged.events[i].in_link;
    row.verdict = link.judged.events[i].verdict;
    // Any verdict other than kFail counts as a pass.
    row.pass = row.verdict != Verdict::kFail;
    // Only a row inside the link, short of the fibre end, with no average but some one-way loss is
    // warned about.
    if (row.in_link && i != fibre_end && !row.loss_average_db && events[i].loss_db) {
      link.judged.warnings.push_back(event_place_text(events, i) + ": " + kOneWayLoss +
                                     (row.unmeasured_reason ? " (" + *row.unmeasured_reason + ")" : ""));
    }
  }
  link.pass = link.judged.verdict != Verdict::kFail;
}

}  // namespace traceloom::core
