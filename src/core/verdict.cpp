/*
 * Judges a fibre link against acceptance limits and builds the LinkVerdict that every reply reads.
 * judge_trace turns a record's key events into LinkEvents through link_events, then hands them to
 * judge_link. judge_link finds the link between the cords and marks each event as in or out of it.
 * An EventJudge then checks each in-link event except the fibre end, and after that the link's own
 * loss and attenuation. EventJudge writes into the caller's verdict by reference, so reasons come
 * in event order and then the link limits, and the overall verdict fails exactly when any reason
 * was added.
 */
#include "src/core/verdict.h"

#include "src/core/key_event_rules.h"
#include "src/core/verdict_texts.h"

namespace traceloom::core {
namespace {

// `value` with at least `fewest` and at most `most` decimals: enough to show
// 0.2225 as it is, and 0.30 as a limit is written.
std::string decimals_text(double value, int fewest, int most) {
  // Trailing zeros are trimmed only while more than `fewest` decimals remain, so with fewest 2 a
  // text "0.300000" stops at "0.30", and the first nonzero digit always stops the trim.
  std::string text = fixed_text(value, most);
  const std::size_t point = text.find('.');
  // Returned untouched, so the trim loop never counts from npos.
  if (point == std::string::npos) return text;  // not a finite number
  while (text.size() > point + 1 + static_cast<std::size_t>(fewest) && text.back() == '0') text.pop_back();
  return text;
}

std::string over_limit_text(const std::string& place, const std::string& what, const std::string& value,
                            double limit, const char* unit) {
  // The value arrives already written, so each caller picks its decimals, while every limit is
  // written with 2 to 6.
  return place + ": " + what + " " + value + " " + unit + " > " + decimals_text(limit, 2, 6) + " " + unit;
}

// Holds references to the limits and to judge_link's own verdict, so it lives only inside that
// call.
struct EventJudge {
  const AcceptanceLimits& limits;
  Reflectances reflectances;
  LinkVerdict& verdict;

  void judge(std::span<const LinkEvent> events, std::size_t index) {
    const LinkEvent& event = events[index];
    const std::string place = event_place_text(events, index);
    bool judged = false;
    // Lets this event's own verdict count only the reasons this call adds.
    const std::size_t reasons_before = verdict.reasons.size();
    // A loss not measured is not judged, so an event with neither a loss nor a reflectance keeps
    // no verdict of its own.
    if (event.loss_db) {
      judged = true;
      const double limit = event.reflective ? limits.max_reflective_loss_db : limits.max_non_reflective_loss_db;
      const char* what = event.reflective ? kWhatConnectorLoss : kWhatSpliceLoss;
      if (*event.loss_db > limit) {
        add(index, event, what, *event.loss_db, limit,
            over_limit_text(place, what, decimals_text(*event.loss_db, 3, 4), limit, "dB"));
      }
    }
    if (event.reflective) {
      // Indexed by slot in reflectances_db: the first slot is A→B and the second is B→A.
      const char* const directions[] = {kFromAToB, kFromBToA};
      for (std::size_t seen = 0; seen < event.reflectances_db.size(); ++seen) {
        const std::optional<double>& reflectance = event.reflectances_db[seen];
        if (!reflectance) continue;
        judged = true;
        // The limits are negative dB, so -40 dB passes a -35 dB limit and -30 dB fails it; a
        // reflectance equal to the limit passes.
        if (*reflectance <= limits.max_reflectance_db) continue;
        const std::string what =
            std::string(kWhatReflectance) + (reflectances == Reflectances::kBothDirections ? directions[seen] : "");
        add(index, event, kWhatReflectance, *reflectance, limits.max_reflectance_db,
            over_limit_text(place, what, decimals_text(*reflectance, 2, 4), limits.max_reflectance_db, "dB"));
      }
    }
    // A judged event with no new reason passes.
    if (judged) verdict.events[index].verdict = verdict.reasons.size() > reasons_before ? Verdict::kFail : Verdict::kPass;
  }

  void judge_link_limits(const LinkSpan& link) {
    const std::string span = span_place_text(kLinkFrom, link.start.distance_m, link.end.distance_m);
    // An unset link limit is skipped; attenuation also needs the link's own figure.
    if (limits.max_link_loss_db && link.loss_db > *limits.max_link_loss_db) {
      // Event and distance stay absent, which marks a link-level reason.
      verdict.reasons.push_back({std::nullopt, std::nullopt, kWhatLinkLoss, link.loss_db, *limits.max_link_loss_db,
                                 over_limit_text(span, kWhatLinkLoss, decimals_text(link.loss_db, 3, 3),
                                                 *limits.max_link_loss_db, "dB")});
    }
    if (limits.max_attenuation_db_per_km && link.attenuation_db_per_km &&
        *link.attenuation_db_per_km > *limits.max_attenuation_db_per_km) {
      verdict.reasons.push_back({std::nullopt, std::nullopt, kWhatAttenuation, *link.attenuation_db_per_km,
                                 *limits.max_attenuation_db_per_km,
                                 over_limit_text(span, kWhatAttenuation, decimals_text(*link.attenuation_db_per_km, 3, 3),
                                                 *limits.max_attenuation_db_per_km, "dB/km")});
    }
  }

 private:
  void add(std::size_t index, const LinkEvent& event, const char* what, double value, double limit, std::string text) {
    // The 0-based index becomes the 1-based event number, so index 6 becomes event 7.
    verdict.reasons.push_back({index + 1, event.distance_m, what, value, limit, std::move(text)});
  }
};

}  // namespace

const char* verdict_word(Verdict verdict) { return verdict == Verdict::kPass ? kVerdictPass : kVerdictFail; }

LinkVerdict judge_link(std::span<const LinkEvent> events, std::size_t fibre_end, const CordLengths& cords,
                       const AcceptanceLimits& limits, Reflectances reflectances) {
  LinkVerdict verdict;
  // Sized before any early return, so there is one EventVerdict per event even when nothing is
  // judged.
  verdict.events.resize(events.size());
  // Covers the empty span too: fibre_end 0 ≥ size 0 returns with fibre_end and the verdict both
  // absent.
  if (fibre_end >= events.size()) {
    verdict.warnings.emplace_back(kNothingToJudgeNoEvents);
    return verdict;
  }
  verdict.fibre_end = fibre_end;
  verdict.link = find_link(events, fibre_end, cords);
  if (!verdict.link) {
    verdict.warnings.push_back(kNothingToJudgeNoLink + metres_text(events[fibre_end].distance_m));
    return verdict;
  }
  const LinkSpan& link = *verdict.link;
  // The link's warnings come first; an early return leaves the verdict absent.
  verdict.warnings = link.warnings;
  EventJudge judge{limits, reflectances, verdict};
  for (std::size_t i = 0; i < events.size(); ++i) {
    verdict.events[i].in_link = is_in_link(link, events, fibre_end, i);
    // The fibre end is never judged, even when it bounds the link.
    if (verdict.events[i].in_link && i != fibre_end) judge.judge(events, i);
  }
  // Runs after the events, so link reasons follow the event reasons.
  judge.judge_link_limits(link);
  verdict.verdict = verdict.reasons.empty() ? Verdict::kPass : Verdict::kFail;
  return verdict;
}

std::vector<LinkEvent> link_events(const sor::KeyEvents& events, std::int32_t group_index) {
  std::vector<LinkEvent> read;
  // One more for last_key_event.
  read.reserve(events.key_events.size() + 1);
  const auto add = [&](const auto& event) {
    read.push_back({.distance_m = event_distance_m(event.event_propogation_time, group_index),
                    .reflective = is_reflective(event.event_code),
                    .loss_db = measured_db(event.event_loss),
                    .reflectances_db = {measured_reflectance_db(event.event_reflectance), std::nullopt},
                    .lead_in_attenuation_db_per_km = event.attenuation_coefficient_lead_in_fiber / 1000.0,
                    .number = event.event_number});
  };
  for (const sor::KeyEvent& event : events.key_events) add(event);
  // The last key event goes last, so it takes the final index.
  add(events.last_key_event);
  return read;
}

LinkVerdict judge_trace(const sor::SORFile& record, const CordLengths& cords, const AcceptanceLimits& limits) {
  // An empty span goes on to the no-events warning in judge_link.
  if (!record.key_events) return judge_link({}, 0, cords, limits, Reflectances::kOwn);
  const std::size_t fibre_end = fibre_end_index(*record.key_events);
  // Without a positive group index no distance can be placed; events are sized to key_events plus
  // one, matching link_events' count.
  if (!record.fixed_parameters || record.fixed_parameters->group_index <= 0) {
    LinkVerdict verdict;
    verdict.fibre_end = fibre_end;
    verdict.events.resize(record.key_events->key_events.size() + 1);
    verdict.warnings.emplace_back(kNothingToJudgeNoGroupIndex);
    return verdict;
  }
  const std::vector<LinkEvent> events = link_events(*record.key_events, record.fixed_parameters->group_index);
  return judge_link(events, fibre_end, cords, limits, Reflectances::kOwn);
}

}  // namespace traceloom::core
