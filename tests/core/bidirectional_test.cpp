/*
 * Exercises analyse_bidirectional, which lines up two traces of one fibre shot from opposite ends,
 * pairs A's events with B's mirrored onto A's distance axis, and reports one row per event with
 * losses each way and their average, plus link figures and pass/fail verdicts. Synthetic shots are
 * written as Mark lists, turned into builder input by trace_file, then parsed and summarised by
 * opened, so the analysis sees what a file on disk would give it. Table-driven suites compare a
 * compact text rendering of the rows. The tests further down check positions, link figures,
 * refusals, and corpus traces including a cable's fibres taken both ways.
 */
#include "src/core/bidirectional.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include "sor/parser.h"
#include "tests/helpers/sor_builder.h"
#include "tests/helpers/test_support.h"

namespace traceloom::core {
namespace {

using testing::EventValues;
using testing::TraceFile;

// Lowest int32, used in event fields to mean a value was not measured; the tests below expect such
// a reflectance or end-to-end loss to come back as an empty optional.
constexpr std::int32_t kNotMeasured = std::numeric_limits<std::int32_t>::min();

// One event of a synthetic shot, placed in metres on that shot's own axis.
struct Mark {
  // Distance from this shot's own start; trace_file turns it into travel time with the shot's
  // group index, so equal metres become different times when group indexes differ.
  double at_m;
  // Signed loss in dB, stored by trace_file as whole thousandths; a negative value makes a gainer,
  // as in the first alignment case.
  double loss_db;
  // Default −55 dB; kNotMeasured or 0 here exercise the analysis's handling of an unmeasured
  // reflectance.
  std::int32_t reflectance = -55000;  // 0.001 dB
  const char* code = "0F9999";
};

// A synthetic trace taken from one end. The cases below place B's marks so that B's length minus a
// B position lands where A's matching mark is, e.g. 10,000 − 6000 = 4000.
struct Shot {
  std::vector<Mark> marks;  // the last one is the fibre end
  // Group index times 100,000, so 146800 stands for 1.468; travel_time divides by 100,000.
  std::int32_t group_index = 146800;
  // Must match between A and B, or the analysis refuses the pair (see the refusal test).
  std::int16_t nominal_wavelength = 1550;
  // The trace's level in dB at a distance on its own axis, sampled every 10 m
  // to 10,020 m; without one, the builder's three samples.
  std::function<double(double)> level_db = nullptr;
};

// The travel time, in 100 ps units, of `metres` at `group_index`.
std::int32_t travel_time(double metres, std::int32_t group_index) {
  // Speed in the fibre is c divided by the group index; metres over that speed gives seconds, and
  // times 1e10 gives 100 ps units, rounded to nearest. For 4000 m at 146800: 4000 × 1.468 /
  // 299,792,458 ≈ 1.95869e-5 s, giving 195869.
  return static_cast<std::int32_t>(std::lround(metres * 1e10 / (299792458.0 / (group_index / 100000.0))));
}

// A trace as opened: its record and plotted levels, built from file bytes.
struct Opened {
  // Name handed to the analysis; refusal messages quote it, as in "b.sor".
  std::string path;
  sor::SORFile record;
  // Default-constructed when build_summary returns no value, so a trace with no usable levels
  // still reaches the analysis instead of stopping the test.
  OtdrDataSummary summary;

  DirectionalTrace view() const { return {path, record, summary}; }
};

Opened opened(const std::string& path, const TraceFile& file) {
  // The builder's bytes go through the same parser used for real files, so the synthetic shots
  // test the full read path.
  const std::string bytes = file.bytes();
  auto record = sor::parse_file(std::as_bytes(std::span(bytes.data(), bytes.size())));
  EXPECT_TRUE(record) << record.error().message();
  auto summary = build_summary(*record);
  // A summary failure yields an empty summary rather than an error, leaving the analysis to decide
  // what an unplottable trace means.
  return {path, *record, summary ? *summary : OtdrDataSummary{}};
}

// Turns a Shot into builder input: one key event per mark, each with end-to-end loss 3.2 dB and
// optical return loss 41 dB, and a sampled trace only when level_db is set.
TraceFile trace_file(const Shot& shot) {
  TraceFile file;
  file.group_index = shot.group_index;
  file.nominal_wavelength = shot.nominal_wavelength;
  for (const Mark& mark : shot.marks) {
    // Times come from the shot's own group index, so positions read back in metres match at_m
    // whichever index the shot uses.
    file.key_events.push_back({.time = travel_time(mark.at_m, shot.group_index),
                               .loss = static_cast<std::int16_t>(std::lround(mark.loss_db * 1000)),
                               .reflectance = mark.reflectance,
                               .code = mark.code,
                               .end_to_end_loss = 3200,
                               .optical_return_loss = 41000});
  }
  // Without level_db the builder's default groups are left as they are.
  if (shot.level_db) {
    file.data_spacing = {4896718};  // 10 m at group index 146800
    std::vector<std::uint16_t> samples;
    // 1003 samples from 0 to 10,020 m in 10 m steps, so a 10 km fibre has two samples past its
    // end.
    for (int i = 0; i <= 1002; ++i) {
      // A sample is 65535 minus thousandths of a dB, so 20 dB becomes 45535 and 0 dB becomes
      // 65535; levels must stay between 0 and 65.535 dB to fit the uint16.
      samples.push_back(static_cast<std::uint16_t>(std::lround(65535 - 1000 * shot.level_db(10.0 * i))));
    }
    file.groups = {{1000, samples}};
  }
  return file;
}

// Three decimals, or "-" when absent, matching the "-" in the expected row texts.
std::string figure(std::optional<double> value) {
  if (!value) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", *value);
  return text;
}

// Each row as "position seen-from average pass", rows joined by " | ".
std::string rows_text(const BidirectionalResult& result) {
  std::string text;
  for (const AlignedEvent& row : result.events) {
    if (!text.empty()) text += " | ";
    // Position is rounded to whole metres, so 5004.95 prints as 5005.
    text += std::to_string(std::lround(row.position_m)) + " " + seen_from_word(row.seen_from) + " " +
            figure(row.loss_average_db) + (row.pass ? " pass" : " fail");
  }
  return text;
}

// A reflective launch at 0 m with 0.25 dB loss. Paired with the other end's 0 dB fibre end, it
// gives the 0.125 average seen as the first and last rows of most cases.
const Mark kLaunch{0, 0.25, -50000, "1F9999"};

// One pairing scenario: two shots, the pairing tolerance in metres (nullopt takes the analysis's
// default) and the expected rows_text output.
struct AlignmentCase {
  const char* name;
  Shot a;
  Shot b;
  std::optional<double> tolerance_m;
  const char* rows;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const AlignmentCase& value, std::ostream* out) { *out << value.name; }

// In the first case B's 6000 m on a 10,000 m fibre mirrors to 4000 m, and (−0.10 + 0.40) / 2 gives
// 0.150. Within tolerance, B's 4990.1 mirrors to 5009.9, 9.9 m from 5000, one row at the mean
// 5004.95; at 10.1 m apart they stay two rows. Ends pair even 200 m apart: A's end at 10,000 and
// B's launch mirrored to 10,200 meet at 10,100. Rows at a fibre end or past it pass whatever their
// loss, as the 2.0 dB cases show.
const AlignmentCase kAlignmentCases[] = {
    {"GainerOneWayLossTheOtherAverageToTheTrueLoss",
     {{kLaunch, {4000, -0.10}, {10000, 0}}},
     {{kLaunch, {6000, 0.40}, {10000, 0}}},
     std::nullopt,
     "0 both 0.125 pass | 4000 both 0.150 pass | 10000 both 0.125 pass"},
    {"EventSeenFromOneSideOnly",
     {{kLaunch, {3000, 0.12}, {10000, 0}}},
     {{kLaunch, {10000, 0}}},
     std::nullopt,
     "0 both 0.125 pass | 3000 a_to_b - pass | 10000 both 0.125 pass"},
    {"MirroredWithinTheTolerance",
     {{kLaunch, {5000, 0.10}, {10000, 0}}},
     {{kLaunch, {5000 - 9.9, 0.20}, {10000, 0}}},
     10.0,
     "0 both 0.125 pass | 5005 both 0.150 pass | 10000 both 0.125 pass"},
    {"MirroredJustOutsideTheTolerance",
     {{kLaunch, {5000, 0.10}, {10000, 0}}},
     {{kLaunch, {5000 - 10.1, 0.20}, {10000, 0}}},
     10.0,
     "0 both 0.125 pass | 5000 a_to_b - pass | 5010 b_to_a - pass | 10000 both 0.125 pass"},
    {"DefaultToleranceIsHalfAPercentOfALongFibre",
     {{kLaunch, {20000, 0.10}, {40000, 0}}},
     {{kLaunch, {20000 - 150, 0.20}, {40000, 0}}},
     std::nullopt,
     "0 both 0.125 pass | 20075 both 0.150 pass | 40000 both 0.125 pass"},
    {"DifferentGroupIndexesStillMeetInMetres",
     {{kLaunch, {2500, 0.05}, {8000, 0}}, 146800},
     {{kLaunch, {5500, 0.15}, {8000, 0}}, 147500},
     1.0,
     "0 both 0.125 pass | 2500 both 0.100 pass | 8000 both 0.125 pass"},
    {"EndsPairWhateverTheirLengthsDiffer",
     {{kLaunch, {10000, 0}}},
     {{kLaunch, {10200, 0}}},
     10.0,
     "0 both 0.125 pass | 10100 both 0.125 pass"},
    {"NoLaunchEventLeavesTheOtherEndAlone",
     {{{1000, 0.05}, {10000, 0}}},
     {{kLaunch, {10000, 0}}},
     10.0,
     "0 b_to_a - pass | 1000 a_to_b - pass | 10000 both 0.125 pass"},
    {"NonReflectiveLossOverTheLimitFails",
     {{kLaunch, {4000, 0.30}, {10000, 0}}},
     {{kLaunch, {6000, 0.34}, {10000, 0}}},
     std::nullopt,
     "0 both 0.125 pass | 4000 both 0.320 fail | 10000 both 0.125 pass"},
    {"OneSidedLossIsJudgedOnItsOwn",
     {{kLaunch, {4000, 0.31}, {10000, 0}}},
     {{kLaunch, {10000, 0}}},
     std::nullopt,
     "0 both 0.125 pass | 4000 a_to_b - fail | 10000 both 0.125 pass"},
    {"ReflectanceOverTheLimitFails",
     {{kLaunch, {4000, 0.5, -34000, "1F9999"}, {10000, 0}}},
     {{kLaunch, {6000, 0.5, -40000, "1F9999"}, {10000, 0}}},
     std::nullopt,
     "0 both 0.125 pass | 4000 both 0.500 fail | 10000 both 0.125 pass"},
    {"ReflectiveLossWithinItsOwnLimitPasses",
     {{kLaunch, {4000, 0.7, kNotMeasured, "1F9999"}, {10000, 0}}},
     {{kLaunch, {6000, 0.7, -40000, "1F9999"}, {10000, 0}}},
     std::nullopt,
     "0 both 0.125 pass | 4000 both 0.700 pass | 10000 both 0.125 pass"},
    {"ReflectanceStoredAsZeroIsNotMeasured",
     {{kLaunch, {5000, 0.1, -50000, "1F9999"}, {10000, 0}}},
     {{kLaunch, {5000, 0.1, 0, "0F9999"}, {10000, 0}}},
     std::nullopt,
     "0 both 0.125 pass | 5000 both 0.100 pass | 10000 both 0.125 pass"},
    {"LaunchPairedWithTheOpenEndOfTheOtherWay",
     {{kLaunch, {10000, 0}}},
     {{kLaunch, {10000, 0, -14000, "1E9999"}}},
     std::nullopt,
     "0 both 0.125 pass | 10000 both 0.125 pass"},
    {"GhostPastTheFibreEndIsNeitherTheEndNorJudged",
     {{kLaunch, {4000, 0.1}, {10000, 0, -14000, "1E9999"}, {21200, 2.0, -20000, "1F9999"}}},
     {{kLaunch, {6000, 0.1}, {10000, 0, -14000, "1E9999"}}},
     std::nullopt,
     "0 both 0.125 pass | 4000 both 0.100 pass | 10000 both 0.125 pass | 21200 a_to_b - pass"},
    {"EndOfFibreLossIsNotJudged",
     {{kLaunch, {10000, 2.0, -20000, "0E9999"}}},
     {{{0, 2.0, -20000, "0F9999"}, {10000, 0}}},
     std::nullopt,
     "0 both 0.125 pass | 10000 both 2.000 pass"},
};

class Alignment : public ::testing::TestWithParam<AlignmentCase> {};

TEST_P(Alignment, RowsMatchTable) {
  // Each shot becomes a parsed trace under a fixed name, so an error message can name a.sor or
  // b.sor.
  const Opened a = opened("a.sor", trace_file(GetParam().a));
  const Opened b = opened("b.sor", trace_file(GetParam().b));
  // Default AcceptanceLimits throughout: the table's verdicts rely on them, e.g. 0.150 dB passing
  // and 0.320 dB failing as a non-reflective loss.
  auto result = analyse_bidirectional(a.view(), b.view(), GetParam().tolerance_m, AcceptanceLimits{});
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(rows_text(*result), GetParam().rows);
  // In every table case the link passes exactly when all of its rows pass.
  const bool every_row_passes =
      std::all_of(result->events.begin(), result->events.end(), [](const AlignedEvent& row) { return row.pass; });
  EXPECT_EQ(result->link.pass, every_row_passes);
}

// Names each instance after its case, so a failure reads as e.g.
// Table/Alignment.RowsMatchTable/EventSeenFromOneSideOnly.
INSTANTIATE_TEST_SUITE_P(Table, Alignment, ::testing::ValuesIn(kAlignmentCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A fibre falling 0.2 dB/km from 20 dB, with a step of `loss_db` between the
// samples at `after_m` − 10 m and `after_m` on the trace's own axis.
std::function<double(double)> fibre_with_step(double after_m, double loss_db) {
  // The step applies from x ≥ after_m − 1, so with samples at multiples of 10 m and after_m 6010,
  // the sample at 6000 m is clean and the one at 6010 m carries the step: 20 − 1.202 − 0.2 =
  // 18.598 dB.
  return [=](double x) { return 20 - 0.0002 * x - (x >= after_m - 1 ? loss_db : 0); };
}

// One row's figures each way: "loss source" for A→B, the same for B→A, the
// average, then the reason one way was not measured, if any.
std::string figures_text(const AlignedEvent& row) {
  // An absent source prints "-", so a direction with no loss reads "- -".
  const auto source = [](std::optional<LossSource> from) { return from ? loss_source_word(*from) : "-"; };
  // The reason is added only when set, so a fully measured row ends at its average.
  return figure(row.loss_a_to_b_db) + " " + source(row.loss_a_to_b_source) + " | " + figure(row.loss_b_to_a_db) +
         " " + source(row.loss_b_to_a_source) + " | " + figure(row.loss_average_db) +
         (row.unmeasured_reason ? " | " + *row.unmeasured_reason : "");
}

// A case where only one direction's events report the event at `row`; figures is that row's
// expected figures_text.
struct SilentCase {
  const char* name;
  Shot a;
  Shot b;
  std::size_t row;  // the row reported one way only
  const char* figures;
};

void PrintTo(const SilentCase& value, std::ostream* out) { *out << value.name; }

// Only one direction's instrument reported the splice (the builder leaves the
// markers unusable, so its neighbours and the pulse give the windows); the
// other direction's trace shows a step of 0.2 dB there, or cannot be read.
const SilentCase kSilentCases[] = {
    {"ReadOffBsTraceAtTheMirroredPlace",
     {{kLaunch, {4000, 0.12}, {10000, 0}}},
     {{kLaunch, {10000, 0}}, 146800, 1550, fibre_with_step(6010, 0.2)},
     1,
     "0.120 instrument | 0.200 trace | 0.160"},
    {"ReadOffAsTraceAtTheMirroredPlace",
     {{kLaunch, {10000, 0}}, 146800, 1550, fibre_with_step(3010, 0.2)},
     {{kLaunch, {7000, 0.12}, {10000, 0}}},
     1,
     "0.200 trace | 0.120 instrument | 0.160"},
    {"TraceEndingBeforeTheEvent",
     {{kLaunch, {4000, 0.12}, {10000, 0}}},
     {{kLaunch, {10000, 0}}},
     1,
     "0.120 instrument | - - | - | Fit window lies past the end of the trace"},
    {"GhostPastTheFibreEnd",
     {{kLaunch, {9000, 0}, {10000, 0, -14000, "1E9999"}, {12000, 0.5, -30000, "1F9999"}}},
     {{kLaunch, {1000, 0}, {10000, 0}}, 146800, 1550, fibre_with_step(6010, 0.2)},
     3,
     "0.500 instrument | - - | - | Event lies past the fibre end"},
    {"EventsCloserThanADeadZone",
     {{kLaunch, {4000, 0.12}, {4001, 0.1}, {10000, 0}}},
     {{kLaunch, {10000, 0}}, 146800, 1550, fibre_with_step(6010, 0.2)},
     1,
     "0.120 instrument | - - | - | Event has no fibre beside it to fit a line to"},
};

// In the first case A's splice at 4000 m mirrors to 6000 m on B's 10 km axis, where
// fibre_with_step(6010, 0.2) puts B's 0.2 dB step between its samples at 6000 and 6010 m; (0.120 +
// 0.200) / 2 = 0.160. The second case mirrors B's 7000 m onto A's 3000 m. Without level_db, B has
// only the builder's few samples and ends before the event. In the ghost case, row 3 is A's event
// at 12,000 m, past A's end at 10,000 m.
class SilentDirection : public ::testing::TestWithParam<SilentCase> {};

TEST_P(SilentDirection, IsMeasuredOnItsTraceOrSaysWhyNot) {
  const Opened a = opened("a.sor", trace_file(GetParam().a));
  const Opened b = opened("b.sor", trace_file(GetParam().b));
  // A is the first argument, so a_to_b figures come from A's file and b_to_a from B's.
  auto result = analyse_bidirectional(a.view(), b.view(), std::nullopt, AcceptanceLimits{});
  ASSERT_TRUE(result) << result.error().message();
  ASSERT_LT(GetParam().row, result->events.size()) << rows_text(*result);
  const AlignedEvent& row = result->events[GetParam().row];
  // The chosen row must come from one side's events only, or the case would not reach the trace
  // reading at all.
  EXPECT_NE(row.seen_from, SeenFrom::kBoth);
  EXPECT_EQ(figures_text(row), GetParam().figures);
  // The one reporting side places the event.
  EXPECT_EQ(row.position_m, row.position_a_to_b_m ? *row.position_a_to_b_m : *row.position_b_to_a_m);
  // Exactly one direction supplies a position; reading the other side's trace gives at most a
  // loss, never a place.
  EXPECT_NE(row.position_a_to_b_m.has_value(), row.position_b_to_a_m.has_value());
}

INSTANTIATE_TEST_SUITE_P(Table, SilentDirection, ::testing::ValuesIn(kSilentCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An event judged on one direction's loss alone says so, with the reason:
// here B's trace has nothing to plot.
TEST(Bidirectional, OneWayEventIsJudgedAloneWithAWarning) {
  // A's 0.35 dB on its own must fail under the default limit, since B gives no second reading.
  const Opened a = opened("a.sor", trace_file({{kLaunch, {4000, 0.35}, {10000, 0}}}));
  TraceFile unplottable = trace_file({{kLaunch, {10000, 0}}});
  // An empty sample group leaves B with nothing to measure on, so the row's B→A figure stays
  // absent with that reason.
  unplottable.groups = {{1000, {}}};
  const Opened b = opened("b.sor", unplottable);
  auto result = analyse_bidirectional(a.view(), b.view(), std::nullopt, AcceptanceLimits{});
  ASSERT_TRUE(result) << result.error().message();
  // The one-way row is still judged, not dropped: A's loss alone makes it fail.
  EXPECT_EQ(rows_text(*result), "0 both 0.125 pass | 4000 a_to_b - fail | 10000 both 0.125 pass");
  EXPECT_EQ(figures_text(result->events[1]), "0.350 instrument | - - | - | Trace has no samples to measure on");
  // Warnings number events from 1 and print positions with thousands separators and two decimals,
  // so row 1 at 4000 m reads "Event 2 at 4,000.00 m".
  EXPECT_THAT(result->link.judged.warnings,
              ::testing::Contains("Event 2 at 4,000.00 m: one-way loss, not averaged (Trace has no samples to "
                                  "measure on)"));
  const auto one_way = [](const std::string& warning) { return warning.find("one-way") != std::string::npos; };
  // Only the splice is one-way; the launch and end rows pair, so exactly one such warning is
  // expected.
  EXPECT_EQ(std::count_if(result->link.judged.warnings.begin(), result->link.judged.warnings.end(), one_way), 1);
}

// Seen from both ends, an event stands at the mean of its two places.
TEST(Bidirectional, EventSeenBothWaysStandsAtTheMeanPosition) {
  const Opened a = opened("a.sor", trace_file({{kLaunch, {4000, 0.1}, {10000, 0}}}));
  // B's length is 10,010 m, so its splice at 5992 m mirrors to 4018 m and its launch to 10,010 m.
  const Opened b = opened("b.sor", trace_file({{kLaunch, {5992, 0.1}, {10010, 0}}}));
  auto result = analyse_bidirectional(a.view(), b.view(), std::nullopt, AcceptanceLimits{});
  ASSERT_TRUE(result) << result.error().message();
  ASSERT_EQ(result->events.size(), 3u);
  const AlignedEvent& splice = result->events[1];
  EXPECT_NEAR(*splice.position_a_to_b_m, 4000, 0.01);
  EXPECT_NEAR(*splice.position_b_to_a_m, 4018, 0.01);
  // (4000 + 4018) / 2 = 4009.
  EXPECT_NEAR(splice.position_m, 4009, 0.01);
  EXPECT_EQ(splice.loss_a_to_b_source, LossSource::kInstrument);
  EXPECT_EQ(splice.loss_b_to_a_source, LossSource::kInstrument);
  EXPECT_FALSE(splice.unmeasured_reason);
  const AlignedEvent& end = result->events[2];  // A's end at 10,000 m, B's launch mirrored to 10,010 m
  // (10,000 + 10,010) / 2 = 10,005.
  EXPECT_NEAR(end.position_m, 10005, 0.01);
  // Sections run between rows' averaged positions: the first ends at the splice's 4009 m, not at
  // either direction's own place.
  EXPECT_NEAR(result->link.sections[0].to_m, 4009, 0.01);
}

TEST(Bidirectional, GhostPastTheFibreEndDoesNotSetTheLength) {
  // A has an event at 21,200 m beyond its end at 10,000 m; the length must come from the end
  // event, not from the last one.
  const Opened a = opened("a.sor", trace_file({{kLaunch, {10000, 0, -14000, "1E9999"}, {21200, 0}}}));
  const Opened b = opened("b.sor", trace_file({{kLaunch, {10000, 0, -14000, "1E9999"}}}));
  auto result = analyse_bidirectional(a.view(), b.view(), std::nullopt, AcceptanceLimits{});
  ASSERT_TRUE(result);
  EXPECT_NEAR(result->link.length_a_to_b_m, 10000, 0.01);
  // Event numbers count from 1 within each file: A's launch is 1 and its end 2.
  EXPECT_EQ(result->link.fibre_end_event_a, 2u);
  ASSERT_EQ(result->events.size(), 3u);
  EXPECT_EQ(result->events[1].event_a, 2u);  // A's end meets B's launch
  EXPECT_EQ(result->events[1].event_b, 1u);
  // The ghost row lies past the end and so falls outside the link.
  EXPECT_FALSE(result->events[2].in_link);
}

TEST(Bidirectional, RowCarriesBothDirectionsValuesAndKindFromA) {
  // A's reflectance is unmeasured; B's is −61,000 thousandths of a dB.
  const Opened a = opened("a.sor", trace_file({{kLaunch, {4000, -0.10, kNotMeasured, "0F9999"}, {10000, 0}}}));
  const Opened b = opened("b.sor", trace_file({{kLaunch, {6000, 0.40, -61000, "1A9999"}, {10000, 0}}}));
  auto result = analyse_bidirectional(a.view(), b.view(), std::nullopt, AcceptanceLimits{});
  ASSERT_TRUE(result);
  ASSERT_EQ(result->events.size(), 3u);
  const AlignedEvent& splice = result->events[1];
  // The kind text comes from A's event code, not B's.
  EXPECT_EQ(splice.kind, "Found event - non-reflective");
  // Each direction keeps its own signed loss; only the average combines them.
  EXPECT_DOUBLE_EQ(*splice.loss_a_to_b_db, -0.1);
  EXPECT_DOUBLE_EQ(*splice.loss_b_to_a_db, 0.4);
  // kNotMeasured reads back as an absent reflectance.
  EXPECT_FALSE(splice.reflectance_a_to_b_db);
  EXPECT_DOUBLE_EQ(*splice.reflectance_b_to_a_db, -61.0);
  // B's 6000 m on a 10,000 m fibre mirrors to the same 4000 m, so the mean stays at A's place.
  EXPECT_NEAR(splice.position_m, 4000, 0.01);
}

TEST(Bidirectional, LinkFiguresFromBothDirections) {
  Shot shot_a{{kLaunch, {10000, 0}}};
  // B uses a different group index, so its 10,020 m length comes out in metres through 1.475
  // rather than 1.468.
  Shot shot_b{{kLaunch, {10020, 0}}, 147500};
  TraceFile file_a = trace_file(shot_a);
  TraceFile file_b = trace_file(shot_b);
  // B's last key event carries 3.0 dB and 39.5 dB, and the link figures report those for B→A; A
  // keeps trace_file's 3.2 dB and 41 dB.
  file_b.key_events.back().end_to_end_loss = 3000;
  file_b.key_events.back().optical_return_loss = 39500;
  // Samples 10 m apart, falling 0.2 dB/km from A's end and 0.3 dB/km from B's.
  file_a.data_spacing = {4896718};
  // Scaled by 1475/1468, so B's samples are also 10 m apart at its own group index.
  file_b.data_spacing = {static_cast<std::int32_t>(std::lround(4896718.0 * 1475 / 1468))};
  std::vector<std::uint16_t> samples_a;
  std::vector<std::uint16_t> samples_b;
  for (std::uint16_t i = 0; i <= 1002; ++i) {
    // Rising sample values mean falling levels, as a sample is 65535 minus thousandths of a dB;
    // 45535 is 20 dB.
    samples_a.push_back(static_cast<std::uint16_t>(45535 + 2 * i));
    samples_b.push_back(static_cast<std::uint16_t>(45535 + 3 * i));
  }
  file_a.groups = {{1000, samples_a}};
  file_b.groups = {{1000, samples_b}};
  const Opened a = opened("a.sor", file_a);
  const Opened b = opened("b.sor", file_b);

  auto result = analyse_bidirectional(a.view(), b.view(), std::nullopt, AcceptanceLimits{});
  ASSERT_TRUE(result) << result.error().message();
  const LinkFigures& link = result->link;
  EXPECT_NEAR(link.length_a_to_b_m, 10000, 0.01);
  EXPECT_NEAR(link.length_b_to_a_m, 10020, 0.01);
  // A's length minus B's: 10,000 − 10,020 = −20.
  EXPECT_NEAR(link.length_difference_m, -20, 0.02);
  EXPECT_DOUBLE_EQ(*link.end_to_end_loss_a_to_b_db, 3.2);
  EXPECT_DOUBLE_EQ(*link.end_to_end_loss_b_to_a_db, 3.0);
  // (3.2 + 3.0) / 2.
  EXPECT_DOUBLE_EQ(*link.end_to_end_loss_average_db, 3.1);
  EXPECT_DOUBLE_EQ(*link.optical_return_loss_a_to_b_db, 41.0);
  EXPECT_DOUBLE_EQ(*link.optical_return_loss_b_to_a_db, 39.5);
  // Only the launch and end rows exist, so there is one section between them.
  ASSERT_EQ(link.sections.size(), 1u);
  EXPECT_NEAR(*link.sections[0].attenuation_a_to_b_db_per_km, 0.2, 0.001);
  EXPECT_NEAR(*link.sections[0].attenuation_b_to_a_db_per_km, 0.3, 0.001);
  // (0.2 + 0.3) / 2.
  EXPECT_NEAR(*link.sections[0].attenuation_average_db_per_km, 0.25, 0.001);
}

// A trace read inside the launch's dead zone rises there before the fibre's
// slope begins; the section's attenuation is the slope, not that rise.
TEST(Bidirectional, SectionAttenuationLeavesTheDeadZonesOut) {
  TraceFile file_a = trace_file({{kLaunch, {10000, 0}}});
  file_a.data_spacing = {4896718};  // samples 10 m apart
  std::vector<std::uint16_t> samples;
  // A straight line at 0.2 dB/km, as in the previous test.
  for (std::uint16_t i = 0; i <= 1002; ++i) samples.push_back(static_cast<std::uint16_t>(45535 + 2 * i));
  // Over the first 300 m the level climbs from 0 dB up to the line.
  for (int i = 0; i < 30; ++i) samples[i] = static_cast<std::uint16_t>(65535 - (20000 - 2 * i) * i / 30);
  // Integer arithmetic gives sample 0 = 65535 (0 dB) and sample 29 = 65535 − 19942 × 29 / 30 =
  // 46258, still 0.665 dB short of the line's 45593; from sample 30 on the line holds.
  file_a.groups = {{1000, samples}};
  const Opened a = opened("a.sor", file_a);
  const Opened b = opened("b.sor", trace_file({{kLaunch, {10000, 0}}}));

  auto result = analyse_bidirectional(a.view(), b.view(), std::nullopt, AcceptanceLimits{});
  ASSERT_TRUE(result) << result.error().message();
  ASSERT_EQ(result->link.sections.size(), 1u);
  // A fit that took in the first 300 m would not land on 0.2 within 0.001, so the section's fit
  // must start past the climb.
  EXPECT_NEAR(*result->link.sections[0].attenuation_a_to_b_db_per_km, 0.2, 0.001);
}

TEST(Bidirectional, SectionsWithoutLevelsAreAbsent) {
  TraceFile file_a = trace_file({{kLaunch, {10000, 0}}});
  // A has no samples: the section still exists, but A's attenuation and the average are absent
  // rather than taken from B alone.
  file_a.groups = {{1000, {}}};
  const Opened a = opened("a.sor", file_a);
  const Opened b = opened("b.sor", trace_file({{kLaunch, {10000, 0}}}));
  auto result = analyse_bidirectional(a.view(), b.view(), std::nullopt, AcceptanceLimits{});
  ASSERT_TRUE(result);
  ASSERT_EQ(result->link.sections.size(), 1u);
  EXPECT_FALSE(result->link.sections[0].attenuation_a_to_b_db_per_km);
  EXPECT_FALSE(result->link.sections[0].attenuation_average_db_per_km);
}

TEST(Bidirectional, UnmeasuredEndToEndLossIsAbsent) {
  TraceFile file_a = trace_file({{kLaunch, {10000, 0}}});
  // kNotMeasured on the last key event, the one the link figure is read from.
  file_a.key_events.back().end_to_end_loss = kNotMeasured;
  const Opened a = opened("a.sor", file_a);
  const Opened b = opened("b.sor", trace_file({{kLaunch, {10000, 0}}}));
  auto result = analyse_bidirectional(a.view(), b.view(), std::nullopt, AcceptanceLimits{});
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->link.end_to_end_loss_a_to_b_db);
  // One missing direction leaves the average absent too.
  EXPECT_FALSE(result->link.end_to_end_loss_average_db);
}

TEST(Bidirectional, LimitsAreTheCallersOwn) {
  const Opened a = opened("a.sor", trace_file({{kLaunch, {4000, 0.10}, {10000, 0}}}));
  const Opened b = opened("b.sor", trace_file({{kLaunch, {6000, 0.10}, {10000, 0}}}));
  AcceptanceLimits limits;
  // Only this limit changes; every other field keeps its default.
  limits.max_non_reflective_loss_db = 0.05;
  auto result = analyse_bidirectional(a.view(), b.view(), std::nullopt, limits);
  ASSERT_TRUE(result);
  // The launch and end rows show 0.125 dB, over 0.05, yet pass, so they are not judged against
  // this limit.
  EXPECT_EQ(rows_text(*result), "0 both 0.125 pass | 4000 both 0.100 fail | 10000 both 0.125 pass");
  // A single failing row fails the link.
  EXPECT_FALSE(result->link.pass);
}

TEST(Bidirectional, TracesThatCannotBeLinedUpAreRefused) {
  const TraceFile good = trace_file({{kLaunch, {10000, 0}}});
  // The same shot at a different nominal wavelength.
  TraceFile at_1310 = trace_file({{kLaunch, {10000, 0}}, 146800, 1310});
  TraceFile without_events = good;
  without_events.key_events.clear();
  TraceFile without_wavelength = good;
  // A zero wavelength or group index is refused as missing.
  without_wavelength.nominal_wavelength = 0;
  TraceFile without_group_index = good;
  without_group_index.group_index = 0;
  // Each message names B's file, except the wavelength mismatch, which concerns both traces.
  const std::pair<TraceFile, const char*> kCases[] = {
      {at_1310, "Traces have different nominal wavelengths"},
      {without_events, "Trace has no key events: b.sor"},
      {without_wavelength, "Trace has no nominal wavelength: b.sor"},
      {without_group_index, "Trace has no group index: b.sor"},
  };
  // A stays valid throughout, so every refusal is caused by B.
  const Opened a = opened("a.sor", good);
  for (const auto& [file, error] : kCases) {
    SCOPED_TRACE(error);
    const Opened b = opened("b.sor", file);
    auto result = analyse_bidirectional(a.view(), b.view(), std::nullopt, AcceptanceLimits{});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), error);
  }
}

// The corpus holds no fibre shot from both ends; a real trace and a mirror of
// it built from its own events stand in for one, and averaging must give back
// each event's own loss. The real trace's first event lies 1 km in, past its
// launch lead, so seen from the far end the fibre ends at A's start: the
// mirror's end of fibre, which A has no event for.
TEST(Bidirectional, RealTraceAndItsMirrorAverageToTheOriginalLosses) {
  // A real trace from the test corpus; its own events are used to build the mirror below.
  const auto bytes = testing::read_file(testing::corpus_file("JDSU_MTS6000_1550_G.sor"));
  ASSERT_TRUE(bytes);
  auto real = sor::parse_file(std::as_bytes(std::span(bytes->data(), bytes->size())));
  ASSERT_TRUE(real);
  const Opened a{"real.sor", *real, build_summary(*real).value()};
  ASSERT_TRUE(a.record.key_events && a.record.general_parameters);

  std::vector<EventValues> originals;
  // Copies each event's time, loss, reflectance and the first six characters of its code into
  // builder form.
  const auto keep = [&](const auto& event) {
    originals.push_back({.time = event.event_propogation_time,
                         .loss = event.event_loss,
                         .reflectance = event.event_reflectance,
                         .code = event.event_code.substr(0, 6)});
  };
  for (const sor::KeyEvent& event : a.record.key_events->key_events) keep(event);
  // The record holds the final event apart from the list, so it is added last to keep the file's
  // order.
  keep(a.record.key_events->last_key_event);
  // A's first event must lie past 0, so A has no event at the mirror's far end.
  ASSERT_GT(originals.front().time, 0);
  const std::int32_t fibre_end = originals.back().time;
  TraceFile mirror;
  mirror.group_index = a.record.fixed_parameters->group_index;
  mirror.nominal_wavelength = a.record.general_parameters->nominal_wavelength;
  // Walking backwards and taking fibre_end − time reverses the order, so the mirror's events rise
  // from A's end (time 0) towards A's first event.
  for (auto event = originals.rbegin(); event != originals.rend(); ++event) {
    EventValues mirrored = *event;
    mirrored.time = fibre_end - event->time;
    mirror.key_events.push_back(mirrored);
  }
  // A's start seen from the far end: the mirror's fibre end, with no loss or reflectance given.
  mirror.key_events.push_back({.time = fibre_end, .code = "0E9999"});
  const Opened b = opened("mirror.sor", mirror);

  auto result = analyse_bidirectional(a.view(), b.view(), std::nullopt, AcceptanceLimits{});
  ASSERT_TRUE(result) << result.error().message();
  // Every original pairs with its mirror, plus one row for the mirror's end at 0 m.
  ASSERT_EQ(result->events.size(), originals.size() + 1) << rows_text(*result);
  EXPECT_EQ(result->events[0].seen_from, SeenFrom::kBToA);
  EXPECT_EQ(result->events[0].position_m, 0);
  for (std::size_t i = 0; i < originals.size(); ++i) {
    SCOPED_TRACE(i);
    const AlignedEvent& row = result->events[i + 1];
    EXPECT_EQ(row.seen_from, SeenFrom::kBoth);
    ASSERT_TRUE(row.loss_average_db);
    // An event and its mirror carry the same loss, so the average must equal the original exactly,
    // thousandths read as dB.
    EXPECT_DOUBLE_EQ(*row.loss_average_db, originals[i].loss / 1000.0);
  }
  // Both traces end at fibre_end with the same group index, so their lengths match.
  EXPECT_NEAR(result->link.length_difference_m, 0, 1e-9);
}

// Reads, parses and summarises a corpus file by name, for the cable-pair tests.
Opened opened_corpus(const std::string& name) {
  const auto bytes = testing::read_file(testing::corpus_file(name));
  EXPECT_TRUE(bytes) << name;
  auto record = sor::parse_file(std::as_bytes(std::span(bytes->data(), bytes->size())));
  EXPECT_TRUE(record) << name;
  return {name, *record, build_summary(*record).value()};
}

// The cable sample, each fibre both ways: every event inside the link between
// the cords gets a two-ended figure, those one instrument did not report
// measured on the other direction's trace, and averaged.
TEST(Bidirectional, CablePairsAverageEveryEventInsideTheLink) {
  // Counts rows where one direction's loss had to be read off its trace instead of the
  // instrument's events.
  std::size_t measured = 0;
  for (const std::string fibre : {"0001", "0002", "0003", "0004"}) {
    const Opened east = opened_corpus("cable/ELMMIL" + fibre + "_1550.sor");
    const Opened west = opened_corpus("cable/MILELM" + fibre + "_1550.sor");
    // Each fibre is analysed twice, with each end's file as A in turn.
    for (const auto& [a, b] : {std::pair{&east, &west}, std::pair{&west, &east}}) {
      SCOPED_TRACE(a->path);
      // Cord lengths of 1000 m at each end mark where the link starts and ends.
      auto result = analyse_bidirectional(a->view(), b->view(), std::nullopt, AcceptanceLimits{}, {1000, 1000});
      ASSERT_TRUE(result) << result.error().message();
      for (std::size_t i = 0; i < result->events.size(); ++i) {
        const AlignedEvent& row = result->events[i];
        // Rows outside the link, and the fibre-end row (a row index in judged.fibre_end), need no
        // two-ended figure.
        if (!row.in_link || i == result->link.judged.fibre_end) continue;
        SCOPED_TRACE(row.position_m);
        // Inside the link every row must have an average; the unmeasured reason is printed if one
        // is missing.
        EXPECT_TRUE(row.loss_average_db) << row.unmeasured_reason.value_or("");
        // The bool adds 1 when either direction came from its trace.
        measured += row.loss_a_to_b_source == LossSource::kTrace || row.loss_b_to_a_source == LossSource::kTrace;
      }
    }
  }
  EXPECT_GE(measured, 40u);  // 42 events one instrument did not report
}

// Every fibre of the cable sample, both ways, under the default limits and
// under strict ones, with the job's cords and without: each verdict is
// decided on the figures its row shows, and the link loss is the rows' losses
// and the sections' attenuations as shown.
TEST(Bidirectional, CablePairsShowTheFiguresTheirVerdictsJudge) {
  // Each limit is below the defaults, which the tables show pass 0.15 and 0.7 dB losses and a −40
  // dB reflectance.
  AcceptanceLimits strict;
  strict.max_non_reflective_loss_db = 0.1;
  strict.max_reflective_loss_db = 0.3;
  strict.max_reflectance_db = -55;
  strict.max_link_loss_db = 13.5;
  // Each fibre's east file is A, run under every combination of limits and cords.
  for (const std::string fibre : {"0001", "0002", "0003", "0004"}) {
    const Opened a = opened_corpus("cable/ELMMIL" + fibre + "_1550.sor");
    const Opened b = opened_corpus("cable/MILELM" + fibre + "_1550.sor");
    for (const AcceptanceLimits& limits : {AcceptanceLimits{}, strict}) {
      for (const CordLengths& cords : {CordLengths{}, CordLengths{1000, 1000}}) {
        SCOPED_TRACE(fibre + " cords " + std::to_string(cords.launch_m) + " limits " +
                     std::to_string(limits.max_non_reflective_loss_db));
        auto result = analyse_bidirectional(a.view(), b.view(), std::nullopt, limits, cords);
        ASSERT_TRUE(result) << result.error().message();
        const LinkVerdict& judged = result->link.judged;
        ASSERT_TRUE(judged.link);
        // The link loss is rebuilt from the rows and sections exactly as the result shows them.
        double loss_db = 0;
        for (std::size_t i = 0; i < result->events.size(); ++i) {
          SCOPED_TRACE(i + 1);
          const AlignedEvent& row = result->events[i];
          // The loss a row shows: the average when both directions have one, else whichever single
          // direction does.
          const std::optional<double> shown_loss =
              row.loss_average_db ? row.loss_average_db : row.loss_a_to_b_db ? row.loss_a_to_b_db : row.loss_b_to_a_db;
          // judged.fibre_end is a row index, unlike fibre_end_event_a and _b, which are event
          // numbers within each file.
          const bool fibre_end = i == *judged.fibre_end;
          // Event losses count only inside the link and not at the fibre end.
          if (row.in_link && !fibre_end) loss_db += shown_loss.value_or(0);
          if (i > 0) {
            // Section i − 1 runs from row i − 1 to row i.
            const Section& section = result->link.sections[i - 1];
            const double from = std::max(section.from_m, judged.link->start.distance_m);
            const double to = std::min(section.to_m, judged.link->end.distance_m);
            // Each section adds its averaged attenuation only over its part inside the link: a
            // section from 900 m to 5000 m with the link starting at 1000 m adds 4 km times its
            // dB/km.
            if (to > from) loss_db += section.attenuation_average_db_per_km.value() * (to - from) / 1000;
          }
          std::vector<double> over;
          if (row.in_link && !fibre_end) {
            // Reflective rows are held to the reflective loss limit, the rest to the
            // non-reflective one.
            const double limit = row.reflective ? limits.max_reflective_loss_db : limits.max_non_reflective_loss_db;
            if (shown_loss && *shown_loss > limit) over.push_back(*shown_loss);
            // Reflectance is judged per direction, skipping a direction whose event is its own
            // file's fibre end.
            const std::pair<std::optional<double>, bool> kReflectances[] = {
                {row.reflectance_a_to_b_db, row.event_a == result->link.fibre_end_event_a},
                {row.reflectance_b_to_a_db, row.event_b == result->link.fibre_end_event_b}};
            for (const auto& [reflectance, open_end] : kReflectances) {
              // Only reflective rows are judged on reflectance, and only a value above the limit
              // counts.
              if (row.reflective && reflectance && !open_end && *reflectance > limits.max_reflectance_db) {
                over.push_back(*reflectance);
              }
            }
          }
          std::vector<double> reasons;
          for (const Reason& reason : judged.reasons) {
            // Reasons number rows from 1.
            if (reason.event == i + 1) reasons.push_back(reason.value);
          }
          // Reasons must list exactly the over-limit values, in the order loss, then A→B
          // reflectance, then B→A.
          EXPECT_EQ(reasons, over);
          EXPECT_EQ(row.pass, over.empty());
        }
        // The reported link loss must be this sum to within rounding.
        EXPECT_NEAR(judged.link->loss_db, loss_db, 1e-9);
        // max_link_loss_db is optional; without it only rows can fail the link.
        const bool link_over = limits.max_link_loss_db && loss_db > *limits.max_link_loss_db;
        EXPECT_EQ(judged.verdict == Verdict::kFail,
                  link_over || std::any_of(result->events.begin(), result->events.end(),
                                           [](const AlignedEvent& row) { return !row.pass; }));
        // link.pass follows the verdict.
        EXPECT_EQ(result->link.pass, judged.verdict == Verdict::kPass);
      }
    }
  }
}

}  // namespace
}  // namespace traceloom::core
