#include "src/core/verdict.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "src/core/key_event_rules.h"
#include "src/core/trace_table.h"
#include "src/core/verdict_text.h"
#include "support/json_text.h"
#include "tests/helpers/test_support.h"

namespace traceloom::core {
namespace {

constexpr std::int32_t kNotMeasured = std::numeric_limits<std::int32_t>::min();

// Events of a small link: a launch connector at 0 m, the end of a 1 km launch
// cord at 1,000 m, two splices, the start of a 1 km receive cord at 9,000 m and
// the fibre end at 10,000 m; 0.2 dB/km of fibre before every event but the
// first.
LinkEvent connector(double at_m, double loss_db, double reflectance_db) {
  return {at_m, true, loss_db, {reflectance_db, std::nullopt}, 0.2, std::nullopt};
}
LinkEvent splice(double at_m, double loss_db) { return {at_m, false, loss_db, {}, 0.2, std::nullopt}; }

std::vector<LinkEvent> small_link() {
  return {connector(0, 0.5, -45), connector(1000, 0.4, -50), splice(4000, 0.1),
          splice(6000, 0.05), connector(9000, 0.3, -52), connector(10000, 0, -14.7)};
}

std::string bound_text(const LinkBound& bound) {
  return std::to_string(static_cast<long>(bound.distance_m)) +
         (bound.event ? "@" + std::to_string(*bound.event + 1) : std::string("@-"));
}

// The link as "start end length loss", bounds as "metres@event".
std::string link_text(const std::optional<LinkSpan>& link) {
  if (!link) return "none";
  char figures[64];
  std::snprintf(figures, sizeof figures, " %.2f %.3f", link->length_m, link->loss_db);
  return bound_text(link->start) + " " + bound_text(link->end) + figures;
}

struct LinkCase {
  const char* name;
  CordLengths cords;
  std::vector<LinkEvent> events;
  const char* link;
  std::vector<std::string> warnings;
};

void PrintTo(const LinkCase& value, std::ostream* out) { *out << value.name; }

std::vector<LinkEvent> with(std::vector<LinkEvent> events, std::size_t index, LinkEvent changed) {
  events[index] = changed;
  return events;
}

// Loss of the small link between its cord connectors: 0.4 + 0.1 + 0.05 + 0.3
// dB of events and 8 km at 0.2 dB/km.
const LinkCase kLinkCases[] = {
    {"CordsFound", {1000, 1000}, small_link(), "1000@2 9000@5 8000.00 2.450", {}},
    {"CordsFoundWithinTwoPercent", {1015, 985}, small_link(), "1000@2 9000@5 8000.00 2.450", {}},
    {"NoCordsRunFromTheLaunchToTheFibreEnd", {0, 0}, small_link(), "0@1 10000@6 10000.00 3.350", {}},
    {"LaunchCordNotFound",
     {1500, 1000},
     small_link(),
     "1500@- 9000@5 7500.00 1.950",
     {"No connector found at the end of the launch cord: the link starts at 1,500.00 m"}},
    {"ReceiveCordNotFound",
     {1000, 2500},
     small_link(),
     "1000@2 7500@- 6500.00 1.850",
     {"No connector found at the start of the receive cord: the link ends at 7,500.00 m"}},
    {"NoLaunchEventStartsAtTheStartWithoutWarning",
     {0, 1000},
     {splice(1000, 0.1), splice(5000, 0.1), connector(9000, 0.3, -50), connector(10000, 0, -20)},
     "0@- 9000@3 9000.00 2.300",
     {}},
    {"CordsLongerThanTheFibreLeaveNoLink", {6000, 5000}, small_link(), "none", {}},
    {"LossNotMeasuredCountsAsZero",
     {1000, 1000},
     with(small_link(), 2, {4000, false, std::nullopt, {}, 0.2, std::nullopt}),
     "1000@2 9000@5 8000.00 2.350",
     {"Event 3 at 4,000.00 m: loss not measured, counted as 0 dB"}},
    {"AttenuationNotMeasuredCountsAsZero",
     {1000, 1000},
     with(small_link(), 3, {6000, false, 0.05, {}, std::nullopt, std::nullopt}),
     "1000@2 9000@5 8000.00 2.050",
     {"Fibre 4,000.00–6,000.00 m: attenuation not measured, counted as 0 dB/km"}},
};

class Link : public ::testing::TestWithParam<LinkCase> {};

TEST_P(Link, BoundsFiguresAndWarnings) {
  const LinkCase& expected = GetParam();
  const auto link = find_link(expected.events, expected.events.size() - 1, expected.cords);
  EXPECT_EQ(link_text(link), expected.link);
  EXPECT_EQ(link ? link->warnings : std::vector<std::string>{}, expected.warnings);
}

INSTANTIATE_TEST_SUITE_P(Table, Link, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Link, AttenuationIsTheFibresLossOverTheLinksLength) {
  const auto link = find_link(small_link(), 5, {1000, 1000});
  ASSERT_TRUE(link);
  EXPECT_DOUBLE_EQ(*link->attenuation_db_per_km, 0.2);
}

AcceptanceLimits event_limits(double non_reflective, double reflective, double reflectance) {
  AcceptanceLimits limits;
  limits.max_non_reflective_loss_db = non_reflective;
  limits.max_reflective_loss_db = reflective;
  limits.max_reflectance_db = reflectance;
  return limits;
}

std::vector<std::string> reason_texts(const LinkVerdict& verdict) {
  std::vector<std::string> texts;
  for (const Reason& reason : verdict.reasons) texts.push_back(reason.text);
  return texts;
}

struct LimitCase {
  const char* name;
  AcceptanceLimits limits;
  std::vector<std::string> reasons;
};

void PrintTo(const LimitCase& value, std::ostream* out) { *out << value.name; }

AcceptanceLimits with_link_limits(std::optional<double> loss_db, std::optional<double> attenuation) {
  AcceptanceLimits limits;
  limits.max_link_loss_db = loss_db;
  limits.max_attenuation_db_per_km = attenuation;
  return limits;
}

// The small link between 1 km cords: splices 0.1 and 0.05 dB, connectors 0.4
// and 0.3 dB at -50 and -52 dB, 2.45 dB over 8 km at 0.2 dB/km. Outside it:
// the launch (0.5 dB, -45 dB) and the fibre end (-14.7 dB), never judged.
const LimitCase kLimitCases[] = {
    {"DefaultsPass", {}, {}},
    {"EachEventLimitAtItsFigurePasses", event_limits(0.1, 0.4, -50), {}},
    {"SpliceLossJustOver",
     event_limits(0.099, 0.75, -35),
     {"Event 3 at 4,000.00 m: splice loss 0.100 dB > 0.099 dB"}},
    {"ConnectorLossJustOver",
     event_limits(0.3, 0.399, -35),
     {"Event 2 at 1,000.00 m: connector loss 0.400 dB > 0.399 dB"}},
    {"ReflectanceJustOver",
     event_limits(0.3, 0.75, -50.5),
     {"Event 2 at 1,000.00 m: reflectance -50.00 dB > -50.50 dB"}},
    {"LinkLimitsJustAboveTheirFiguresPass", with_link_limits(2.451, 0.2001), {}},
    {"LinkLossOver", with_link_limits(2.4, std::nullopt),
     {"Link 1,000.00–9,000.00 m: link loss 2.450 dB > 2.40 dB"}},
    {"AttenuationOver", with_link_limits(std::nullopt, 0.19),
     {"Link 1,000.00–9,000.00 m: attenuation 0.200 dB/km > 0.19 dB/km"}},
};

class Limits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(Limits, ReasonsNameTheEventTheFigureAndTheLimit) {
  const LinkVerdict verdict = judge_link(small_link(), 5, {1000, 1000}, GetParam().limits, Reflectances::kOwn);
  EXPECT_EQ(reason_texts(verdict), GetParam().reasons);
  EXPECT_EQ(verdict.verdict, GetParam().reasons.empty() ? Verdict::kPass : Verdict::kFail);
}

INSTANTIATE_TEST_SUITE_P(Table, Limits, ::testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Judge, EventsOutsideTheLinkAndTheFibreEndAreNeverJudged) {
  const LinkVerdict verdict =
      judge_link(small_link(), 5, {1000, 1000}, event_limits(0, 0, -100), Reflectances::kOwn);
  std::vector<bool> in_link;
  std::vector<std::optional<Verdict>> verdicts;
  for (const EventVerdict& event : verdict.events) {
    in_link.push_back(event.in_link);
    verdicts.push_back(event.verdict);
  }
  EXPECT_EQ(in_link, (std::vector<bool>{false, true, true, true, true, false}));
  const std::optional<Verdict> fail = Verdict::kFail;
  EXPECT_EQ(verdicts, (std::vector<std::optional<Verdict>>{std::nullopt, fail, fail, fail, fail, std::nullopt}));

  // Without a receive cord the fibre end bounds the link, and still is not judged.
  const LinkVerdict to_the_end = judge_link(small_link(), 5, {1000, 0}, {}, Reflectances::kOwn);
  EXPECT_TRUE(to_the_end.events[5].in_link);
  EXPECT_FALSE(to_the_end.events[5].verdict);
  EXPECT_EQ(to_the_end.verdict, Verdict::kPass);
}

TEST(Judge, ReasonCarriesItsFiguresAndAPairNamesTheDirection) {
  std::vector<LinkEvent> events = small_link();
  events[1].reflectances_db = {-50, -30};
  const LinkVerdict verdict = judge_link(events, 5, {1000, 1000}, {}, Reflectances::kBothDirections);
  ASSERT_EQ(verdict.reasons.size(), 1u);
  EXPECT_EQ(to_json_text(reason_json(verdict.reasons[0])),
            R"({"distance_m":1000.0,"event":2,"limit":-35.0,"text":"Event 2 at 1,000.00 m: reflectance B→A )"
            R"(-30.00 dB > -35.00 dB","value":-30.0,"what":"reflectance"})");
}

TEST(Judge, NoLinkNoVerdict) {
  const LinkVerdict verdict = judge_link(small_link(), 5, {6000, 5000}, {}, Reflectances::kOwn);
  EXPECT_FALSE(verdict.verdict);
  EXPECT_EQ(verdict.warnings,
            std::vector<std::string>{"The launch and receive cords leave no link before the fibre end at 10,000.00 m"});
}

TEST(Judge, DistancesAreGroupedByThousands) {
  const std::pair<double, const char*> kCases[] = {
      {0, "0.00 m"}, {999.994, "999.99 m"}, {999.995, "1,000.00 m"}, {37718.7899, "37,718.79 m"},
      {1234567.891, "1,234,567.89 m"}, {-1500.5, "-1,500.50 m"}, {-0.001, "0.00 m"},
      {1e20, "100,000,000,000,000,000,000.00 m"},  // a cord typed with too many digits
  };
  for (const auto& [metres, text] : kCases) EXPECT_EQ(metres_text(metres), text) << metres;
}

sor::KeyEvent key_event(std::int32_t time, std::int16_t loss, std::int32_t reflectance, const char* code) {
  sor::KeyEvent made;
  made.event_propogation_time = time;
  made.event_loss = loss;
  made.event_reflectance = reflectance;
  made.event_code = code;
  made.attenuation_coefficient_lead_in_fiber = 200;
  return made;
}

// 100 ps units of `metres` at group index 146800.
std::int32_t at(double metres) { return static_cast<std::int32_t>(std::lround(metres * 1e10 / (299792458.0 / 1.468))); }

// A record of `events`, the last of them the final event, numbered from 1
// as most instruments number them.
sor::SORFile record_of(std::vector<sor::KeyEvent> events) {
  for (std::size_t i = 0; i < events.size(); ++i) events[i].event_number = static_cast<std::int16_t>(i + 1);
  sor::SORFile record;
  record.fixed_parameters.emplace();
  record.fixed_parameters->group_index = 146800;
  record.key_events.emplace();
  const sor::KeyEvent& last = events.back();
  sor::LastKeyEvent& final_event = record.key_events->last_key_event;
  final_event.event_propogation_time = last.event_propogation_time;
  final_event.event_loss = last.event_loss;
  final_event.event_reflectance = last.event_reflectance;
  final_event.event_code = last.event_code;
  final_event.event_number = last.event_number;
  final_event.attenuation_coefficient_lead_in_fiber = last.attenuation_coefficient_lead_in_fiber;
  events.pop_back();
  record.key_events->key_events = std::move(events);
  return record;
}

struct FibreEndCase {
  const char* name;
  sor::SORFile record;
  std::size_t fibre_end;  // 1-based
  double length_m;
};

void PrintTo(const FibreEndCase& value, std::ostream* out) { *out << value.name; }

const FibreEndCase kFibreEndCases[] = {
    // A reflection 11.2 km past the end, listed as a key event after it.
    {"GhostPastTheEndIsNotTheEnd",
     record_of({key_event(0, 300, -50000, "1F9999"), key_event(at(30000), 100, 0, "0F9999"),
                key_event(at(61743), 0, -14000, "1E9999"), key_event(at(72959.7), 0, -40000, "1F9999")}),
     3, 61743},
    {"LaunchCodedAsAnEndIsNotTheEnd",
     record_of({key_event(0, 300, -50000, "1E9999"), key_event(at(5000), 100, 0, "0F9999"),
                key_event(at(10000), 0, -14000, "1E9999")}),
     3, 10000},
    {"WithoutAnEndCodeTheLastEventIsTheEnd",
     record_of({key_event(at(1000), 300, -50000, "1F9999"), key_event(at(2300), 0, -55000, "1F9999")}), 2, 2300},
};

class FibreEnd : public ::testing::TestWithParam<FibreEndCase> {};

TEST_P(FibreEnd, IsTheFirstEndPastTheStart) {
  const FibreEndCase& expected = GetParam();
  EXPECT_EQ(fibre_end_index(*expected.record.key_events) + 1, expected.fibre_end);
  const LinkVerdict verdict = judge_trace(expected.record, {}, {});
  ASSERT_TRUE(verdict.link);
  EXPECT_NEAR(verdict.link->end.distance_m, expected.length_m, 0.02);
  EXPECT_EQ(verdict.verdict, Verdict::kPass);  // the end's -14 dB and the ghost are not judged
  const TraceTableRow row = trace_table_row("f.sor", expected.record, {}, {});
  EXPECT_NEAR(*row.fibre_length_m, expected.length_m, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Table, FibreEnd, ::testing::ValuesIn(kFibreEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Judge, NotMeasuredFiguresAreNeverJudged) {
  // A reflectance stored as 0 or as the smallest integer, on a connector
  // whose loss is within its limit: nothing fails, and only the losses count.
  for (const std::int32_t stored : {0, kNotMeasured}) {
    SCOPED_TRACE(stored);
    const sor::SORFile record =
        record_of({key_event(0, 300, stored, "1F9999"), key_event(at(4000), 100, stored, "0F9999"),
                   key_event(at(10000), 0, stored, "1E9999")});
    const LinkVerdict verdict = judge_trace(record, {}, {});
    EXPECT_EQ(verdict.verdict, Verdict::kPass);
    EXPECT_TRUE(verdict.reasons.empty());
    EXPECT_FALSE(measured_reflectance_db(stored));
  }
  EXPECT_FALSE(measured_db(kNotMeasured));
  EXPECT_EQ(measured_db(0), 0.0);  // a loss of 0 is a measured loss
}

TEST(Judge, ReasonsNameEventsByTheNumbersTheFileGivesThem) {
  // Some instruments number their events from 0; the window's rows show the
  // stored numbers, so a reason's "Event 1" must be the row numbered 1.
  sor::SORFile record = record_of({key_event(0, 300, -50000, "1F9999"), key_event(at(4000), 900, 0, "0F9999"),
                                   key_event(at(10000), 0, -14000, "1E9999")});
  for (sor::KeyEvent& event : record.key_events->key_events) --event.event_number;
  --record.key_events->last_key_event.event_number;
  const LinkVerdict verdict = judge_trace(record, {}, event_limits(0.3, 0.75, -35));
  EXPECT_EQ(reason_texts(verdict), std::vector<std::string>{"Event 1 at 4,000.00 m: splice loss 0.900 dB > 0.30 dB"});
}

TEST(Judge, RecordWithoutEventsOrDistancesIsNotJudged) {
  sor::SORFile record = record_of({key_event(0, 300, -50000, "1F9999"), key_event(at(1000), 0, -14000, "1E9999")});
  record.fixed_parameters->group_index = 0;
  const LinkVerdict without_distances = judge_trace(record, {}, {});
  EXPECT_FALSE(without_distances.verdict);
  EXPECT_EQ(without_distances.fibre_end, 1u);
  EXPECT_EQ(without_distances.warnings,
            std::vector<std::string>{"No group index: the events' distances are unknown, nothing judged"});
  record.key_events.reset();
  const LinkVerdict without_events = judge_trace(record, {}, {});
  EXPECT_FALSE(without_events.verdict);
  EXPECT_FALSE(without_events.fibre_end);
  EXPECT_EQ(without_events.warnings, std::vector<std::string>{"No key events: nothing to judge"});
}

// The cable sample's first fibre, ELMDALE towards MILLER, with the job's 1 km
// cords: the link runs between the cords' connectors and passes, where the
// receive cord's open end (-29.32 dB) used to fail it.
TEST(Judge, CableSampleLinkBetweenTheCords) {
  const TraceTableRow row = read_trace_table_row(testing::corpus_file("cable/ELMMIL0001_1550.sor"), {}, {},
                                                 {1000, 1000});
  ASSERT_FALSE(row.error) << *row.error;
  const LinkVerdict& judged = row.judged;
  ASSERT_TRUE(judged.link);
  EXPECT_EQ(metres_text(judged.link->start.distance_m), "1,001.86 m");
  EXPECT_EQ(metres_text(judged.link->end.distance_m), "68,549.48 m");
  EXPECT_EQ(judged.link->start.event, 1u);
  EXPECT_EQ(judged.link->end.event, 12u);
  EXPECT_EQ(judged.fibre_end, 13u);
  // Events 2 to 13: 1.408 dB; the fibre between them at each event's lead-in attenuation.
  EXPECT_NEAR(judged.link->loss_db, 13.920, 0.001);
  EXPECT_NEAR(*judged.link->attenuation_db_per_km, 0.1852, 0.0001);
  EXPECT_EQ(judged.verdict, Verdict::kPass);
  EXPECT_EQ(row.pass, true);
  EXPECT_EQ(row.worst_reflectance_db, -52.378);  // the connectors at the cords, not the open end
  EXPECT_FALSE(judged.events[0].in_link);
  EXPECT_FALSE(judged.events[13].in_link);
}

}  // namespace
}  // namespace traceloom::core
