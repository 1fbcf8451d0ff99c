// The one judge: a link between the cords against the acceptance limits.
// Every verdict the program gives (the traces table, a pair of directions,
// traceloom-cli, the batch files) comes from judge_link, so a verdict and the
// figures shown beside it are always the same figures.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sor/types.h"
#include "src/core/link_figures.h"

namespace traceloom::core {

// The acceptance limits. Event limits in dB, defaults from common acceptance
// practice; the link limits are off unless set. `name` is the limit set's
// name, carried beside every verdict judged by it.
struct AcceptanceLimits {
  double max_non_reflective_loss_db = 0.30;
  double max_reflective_loss_db = 0.75;
  double max_reflectance_db = -35.0;
  std::optional<double> max_link_loss_db;
  std::optional<double> max_attenuation_db_per_km;
  std::optional<std::string> name;
};

enum class Verdict { kPass, kFail };

// kVerdictPass or kVerdictFail.
const char* verdict_word(Verdict verdict);

// One figure over its limit.
struct Reason {
  std::optional<std::size_t> event;  // 1-based event number; absent for a link limit
  std::optional<double> distance_m;  // the event's; absent for a link limit
  std::string what;                  // kWhat…
  double value = 0;
  double limit = 0;
  std::string text;  // "Event 7 at 37,718.79 m: splice loss 0.222 dB > 0.20 dB"
};

struct EventVerdict {
  bool in_link = false;            // inside the link's bounds (the fibre end too when it bounds it)
  std::optional<Verdict> verdict;  // absent when nothing of it was judged
};

struct LinkVerdict {
  std::optional<std::size_t> fibre_end;  // index of the fibre end event; absent without events
  std::optional<LinkSpan> link;          // absent when there is no link to judge
  std::vector<EventVerdict> events;      // one per event given
  std::optional<Verdict> verdict;        // absent when nothing could be judged
  std::vector<Reason> reasons;           // by event, then the link limits
  std::vector<std::string> warnings;     // the link's, then why nothing was judged
};

// Whose reflectances an event carries: a trace's own, or A→B and B→A.
enum class Reflectances { kOwn, kBothDirections };

// Judges the link between the cords on `events` (find_link).
//
// Each event of the link but the fibre end is judged: its loss against the
// reflective or non-reflective limit, and, for a reflective event, each
// reflectance given against max_reflectance_db; a figure not measured is not
// judged. Events outside the link (the cords, anything past the fibre end)
// and the fibre end itself are never judged. Then the link's loss and its
// fibre attenuation against the link limits, when set. The verdict fails
// exactly when a reason is given, and is absent with no link.
LinkVerdict judge_link(std::span<const LinkEvent> events, std::size_t fibre_end, const CordLengths& cords,
                       const AcceptanceLimits& limits, Reflectances reflectances);

// A trace's events as the link reads them, in the record's order: distances
// at `group_index` (above zero), losses and reflectances as measured, the
// lead-in attenuations as stored.
std::vector<LinkEvent> link_events(const sor::KeyEvents& events, std::int32_t group_index);

// Judges a trace's record. Without key events, or without a group index to
// place them, nothing is judged and a warning says why.
LinkVerdict judge_trace(const sor::SORFile& record, const CordLengths& cords, const AcceptanceLimits& limits);

}  // namespace traceloom::core
