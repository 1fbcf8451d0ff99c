#include "src/core/least_squares_loss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "src/core/key_event_rules.h"
#include "src/core/opened_traces.h"
#include "src/core/summary.h"

namespace traceloom::core {
namespace {

// A trace sampled every metre from 0 to `samples` − 1 m, its level at x given
// by `level`, with Gaussian noise of `noise_db` from a fixed seed.
OtdrDataSummary synthetic(std::size_t samples, const std::function<double(double)>& level, double noise_db = 0) {
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0, noise_db > 0 ? noise_db : 1);
  OtdrDataSummary summary;
  summary.step = 1;
  for (std::size_t i = 0; i < samples; ++i) {
    const double x = static_cast<double>(i);
    summary.graph.push_back({x, level(x) + (noise_db > 0 ? noise(random) : 0)});
  }
  return summary;
}

LossTrace measured_on(const OtdrDataSummary& summary, double fibre_end_m, std::vector<FibreSpan> dead_zones = {}) {
  return {summary.graph, summary.step, fibre_end_m, std::move(dead_zones)};
}

struct StepCase {
  const char* name;
  double loss_db;
  double before_db_per_km;
  double after_db_per_km;
  double noise_db;
  double tolerance_db;
};

// Noise of 0.02 dB is a clean trace's; 0.1 dB one near the noise floor. With
// about 1,000 samples a window, a line's level at the event scatters by about
// noise × 0.06 (the fit's intercept at its window's end), so the tolerances
// are three to four of those, for the two lines together.
const StepCase kSteps[] = {
    {"Splice", 0.1, 0.2, 0.2, 0, 1e-9},
    {"Gainer", -0.05, 0.2, 0.2, 0, 1e-9},
    {"OtherFibreAfter", 0.3, 0.2, 0.35, 0, 1e-9},
    {"FlatFibre", 0.7, 0, 0, 0, 1e-9},
    {"SpliceInCleanTrace", 0.1, 0.2, 0.2, 0.02, 0.006},
    {"ConnectorInNoisyTrace", 0.5, 0.2, 0.2, 0.1, 0.03},
};

class LeastSquaresStep : public testing::TestWithParam<StepCase> {};

// The event at 2 km, its transition over the 50 m after it, the fibre end at 4 km.
TEST_P(LeastSquaresStep, MeasuresTheStepBetweenTheLines) {
  const StepCase& c = GetParam();
  const auto level = [&](double x) {
    const double before = 20 - c.before_db_per_km * x / 1000;
    if (x <= 2000) return before;
    const double after = 20 - c.before_db_per_km * 2 - c.loss_db - c.after_db_per_km * (x - 2000) / 1000;
    return x < 2050 ? before + (after - before) * (x - 2000) / 50 : after;
  };
  const OtdrDataSummary summary = synthetic(5000, level, c.noise_db);
  const Result<MeasuredLoss> got = measure_loss(measured_on(summary, 4000), {{1000, 2000}, 2000, {2050, 3000}});
  ASSERT_TRUE(got) << got.error().message();
  EXPECT_NEAR(got->loss_db, c.loss_db, c.tolerance_db);
  EXPECT_EQ(got->before, (FibreSpan{1000, 2000}));
  EXPECT_EQ(got->after, (FibreSpan{2050, 3000}));
}

INSTANTIATE_TEST_SUITE_P(Table, LeastSquaresStep, testing::ValuesIn(kSteps),
                         [](const auto& i) { return std::string(i.param.name); });

// A fibre of 4 km on a trace of 5 km: a splice of 0.2 dB at 2 km, a connector
// at 3 km whose reflection stands 10 dB above the backscatter for 100 m, then
// 0.5 dB lower; past the fibre end only noise-floor level.
OtdrDataSummary fibre_with_connector() {
  return synthetic(5000, [](double x) {
    if (x > 4000) return 0.0;
    const double fibre = 20 - 0.0002 * x - (x > 2000 ? 0.2 : 0);
    if (x > 3000 && x < 3100) return fibre + 10;
    return fibre - (x >= 3100 ? 0.5 : 0);
  });
}

struct WindowCase {
  const char* name;
  LossWindows windows;
  double fibre_end_m;
  std::optional<const char*> error;
  double loss_db = 0;
  FibreSpan fitted_after = {};
};

const WindowCase kWindows[] = {
    {"AfterWindowCutAtFibreEnd", {{3100, 3500}, 3500, {3600, 4400}}, 4000, std::nullopt, 0, {3600, 4000}},
    {"AfterWindowAcrossDeadZone", {{1000, 2000}, 2000, {2001, 3800}}, 4000, std::nullopt, 0.2, {2001, 3000}},
    {"BeforeWindowAcrossAnotherEvent", {{2100, 3500}, 3500, {3600, 3900}}, 4000, std::nullopt, 0, {3600, 3900}},
    {"BeforeWindowFromTraceStart", {{-300, 900}, 900, {1000, 1900}}, 4000, std::nullopt, 0, {1000, 1900}},
    {"WindowEndsAtSamples", {{1996, 2000}, 2000, {2001, 2005}}, 4000, std::nullopt, 0.2, {2001, 2005}},
    {"EventPastFibreEnd", {{3100, 3500}, 4200, {4300, 4400}}, 4000, kEventPastFibreEnd},
    {"EventBeforeTraceStart", {{0, 10}, -5, {100, 200}}, 4000, kEventPastFibreEnd},
    {"AfterWindowPastFibreEnd", {{3100, 3990}, 3990, {4010, 4400}}, 4000, kWindowPastFibreEnd},
    {"AfterWindowPastTraceEnd", {{4000, 4990}, 4990, {5000, 5400}}, 6000, kWindowPastTraceEnd},
    {"AfterWindowInDeadZone", {{2500, 3000}, 3000, {3010, 3090}}, 4000, kWindowInDeadZone},
    {"BeforeWindowInDeadZone", {{3020, 3080}, 3080, {3200, 3800}}, 4000, kWindowInDeadZone},
    {"FourSamples", {{1000, 2000}, 2000, {2001, 2004}}, 4000, kTooFewSamples},
    {"BetweenSamples", {{1000, 2000}, 2000, {2001.2, 2001.8}}, 4000, kTooFewSamples},
    {"ReversedWindow", {{2000, 1000}, 2000, {2001, 2500}}, 4000, kTooFewSamples},
};

class FitWindows : public testing::TestWithParam<WindowCase> {};

TEST_P(FitWindows, AreCutToTheFibreOrRefused) {
  const WindowCase& c = GetParam();
  const OtdrDataSummary summary = fibre_with_connector();
  const Result<MeasuredLoss> got = measure_loss(measured_on(summary, c.fibre_end_m, {{3000, 3100}}), c.windows);
  if (c.error) {
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message(), *c.error);
    return;
  }
  ASSERT_TRUE(got) << got.error().message();
  EXPECT_NEAR(got->loss_db, c.loss_db, 1e-9);
  EXPECT_EQ(got->after, c.fitted_after);
}

INSTANTIATE_TEST_SUITE_P(Table, FitWindows, testing::ValuesIn(kWindows),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(MeasureLoss, TraceWithoutUsableSamples) {
  OtdrDataSummary empty;
  empty.step = 1;
  OtdrDataSummary unplottable = synthetic(100, [](double) { return NAN; });
  OtdrDataSummary no_spacing = synthetic(100, [](double) { return 1.0; });
  no_spacing.step = 0;
  const LossWindows windows = {{0, 40}, 40, {50, 90}};
  const std::pair<const OtdrDataSummary*, const char*> cases[] = {
      {&empty, kWindowPastTraceEnd}, {&unplottable, kTooFewSamples}, {&no_spacing, kTooFewSamples}};
  for (const auto& [summary, error] : cases) {
    const Result<MeasuredLoss> got = measure_loss(measured_on(*summary, 100), windows);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message(), error);
  }
}

// The windows' far ends mirror; their near ends keep their gaps after the event.
TEST(MirrorWindows, SwapSidesAndKeepTheTransitionAfterTheEvent) {
  const LossWindows on_a = {{100, 390}, 400, {420, 800}};
  const LossWindows on_b = mirror_windows(on_a, 1000);
  EXPECT_EQ(on_b, (LossWindows{{200, 590}, 600, {620, 900}}));
  EXPECT_EQ(mirror_windows(on_b, 1000), on_a);
}

// B shot from the other end of A's fibre: the splice A saw at 2 km is at 3 km
// on B's axis, its 40 m transition after it in B's direction too. Mirrored
// plainly, B's after-window would begin on the transition and read too much.
TEST(MirrorWindows, MeasureOnTheOtherDirectionsTrace) {
  const auto fibre = [](double event_m) {
    return [event_m](double x) {
      const double before = 20 - 0.0002 * x;
      if (x <= event_m) return before;
      return before - 0.15 * std::min(1.0, (x - event_m) / 40);
    };
  };
  const OtdrDataSummary a = synthetic(6000, fibre(2000));
  const OtdrDataSummary b = synthetic(6000, fibre(3000));
  const LossWindows on_a = {{1000, 2000}, 2000, {2040, 3000}};
  const Result<MeasuredLoss> own = measure_loss(measured_on(a, 5000), on_a);
  const Result<MeasuredLoss> mirrored = measure_loss(measured_on(b, 5000), mirror_windows(on_a, 5000));
  ASSERT_TRUE(own && mirrored);
  EXPECT_NEAR(own->loss_db, 0.15, 1e-9);
  EXPECT_NEAR(mirrored->loss_db, 0.15, 1e-9);
  EXPECT_EQ(mirrored->after, (FibreSpan{3040, 4000}));
}

sor::KeyEvent event(std::int32_t time, const char* code, std::array<std::int32_t, 5> markers = {}) {
  sor::KeyEvent made;
  made.event_propogation_time = time;
  made.event_code = code;
  made.loss_measurement_technique = "LS";
  made.marker_location_1 = markers[0];
  made.marker_location_2 = markers[1];
  made.marker_location_3 = markers[2];
  made.marker_location_4 = markers[3];
  made.marker_location_5 = markers[4];
  return made;
}

// Group index 149896.229 would make one time unit 0.2 m; 146800 is the usual.
constexpr std::int32_t kGroupIndex = 146800;
double metres(std::int32_t time) { return event_distance_m(time, kGroupIndex); }

TEST(MarkerWindows, ReadFromMarkersOneToFour) {
  const std::optional<LossWindows> got =
      marker_windows(event(50063, "0F9999", {1438, 50063, 51438, 52500, 50063}), kGroupIndex);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, (LossWindows{{metres(1438), metres(50063)}, metres(50063), {metres(51438), metres(52500)}}));

  const std::pair<const char*, sor::KeyEvent> none[] = {
      {"Launch event: nothing before it", event(0, "1F9999", {0, 0, 1438, 50063, 313})},
      {"Markers left zero", event(49500, "0F9999")},
      {"Markers left unset", event(403200, "1F9999", {0, 0, -858993460, -858993460, -858993460})},
      {"Markers that do not surround the event", event(0, "0S9999", {0, 14125172, 1467048, 14125220, 14125168})},
      {"Event inside its before-window", event(40000, "0F9999", {1438, 50063, 51438, 52500, 0})},
  };
  for (const auto& [name, without] : none) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(marker_windows(without, kGroupIndex));
  }
  EXPECT_FALSE(marker_windows(event(50063, "0F9999", {1438, 50063, 51438, 52500, 50063}), 0));
}

TEST(LossTrace, DeadZonesFollowEveryEventButTheLast) {
  sor::SORFile record;
  record.fixed_parameters.emplace();
  record.fixed_parameters->group_index = kGroupIndex;
  record.fixed_parameters->pulse_widths_used = {100};  // 1,000 time units
  record.key_events.emplace();
  record.key_events->key_events = {
      event(0, "1F9999", {0, 0, 1438, 50063, 313}),                // the launch, with markers
      event(50063, "0F9999", {1438, 50063, 51438, 52500, 50063}),  // a splice, with markers
      event(80000, "0F9999"),                                      // a splice without
      event(120000, "1F9999"),                                     // a connector without
  };
  record.key_events->last_key_event.event_propogation_time = 300000;
  OtdrDataSummary summary = synthetic(10, [](double) { return 0.0; });

  Result<LossTrace> got = loss_trace(record, summary);
  ASSERT_TRUE(got) << got.error().message();
  EXPECT_EQ(got->fibre_end_m, metres(300000));
  EXPECT_EQ(got->graph.size(), 10u);
  EXPECT_EQ(got->dead_zones, (std::vector<FibreSpan>{{0, metres(1438)},
                                                     {metres(50063), metres(51438)},
                                                     {metres(80000), metres(80000) + metres(1000)},
                                                     {metres(120000), metres(120000) + 2 * metres(1000)}}));

  // Without a launch event the launch connector's dead zone is still there.
  record.key_events->key_events.erase(record.key_events->key_events.begin());
  got = loss_trace(record, summary);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->dead_zones.front(), (FibreSpan{0, 2 * metres(1000)}));

  record.fixed_parameters->group_index = 0;
  EXPECT_FALSE(loss_trace(record, summary));
  record.fixed_parameters->group_index = kGroupIndex;
  record.key_events.reset();
  EXPECT_FALSE(loss_trace(record, summary));
}

// A record of events at the given times, the last one last, with pulses of
// 100 ns (1,000 time units: one dead zone after a splice, two after a
// reflection, when the markers do not bound it).
sor::SORFile record_of(std::vector<sor::KeyEvent> events, std::int32_t last_time) {
  sor::SORFile record;
  record.fixed_parameters.emplace();
  record.fixed_parameters->group_index = kGroupIndex;
  record.fixed_parameters->pulse_widths_used = {100};
  record.key_events.emplace();
  record.key_events->key_events = std::move(events);
  record.key_events->last_key_event.event_propogation_time = last_time;
  return record;
}

struct EventWindowsCase {
  const char* name;
  std::vector<sor::KeyEvent> events;
  std::size_t index;
  std::optional<LossWindows> windows;
};

const std::array<std::int32_t, 5> kMarked = {1438, 50063, 51438, 52500, 50063};

const EventWindowsCase kEventWindows[] = {
    {"MarkersWhenTheyGiveWindows",
     {event(0, "1F9999"), event(50063, "0F9999", kMarked)},
     1,
     LossWindows{{metres(1438), metres(50063)}, metres(50063), {metres(51438), metres(52500)}}},
    {"SpliceWithoutMarkersFromItsNeighbours",
     {event(0, "1F9999"), event(50000, "0F9999"), event(90000, "1F9999")},
     1,
     LossWindows{{2 * metres(1000), metres(50000)}, metres(50000), {metres(50000) + metres(1000), metres(90000)}}},
    {"ConnectorWithoutMarkersKeepsTwoPulsesAfterIt",
     {event(0, "1F9999"), event(50000, "1F9999")},
     1,
     LossWindows{{2 * metres(1000), metres(50000)},
                 metres(50000),
                 {metres(50000) + 2 * metres(1000), metres(300000)}}},
    {"BeforeWindowFromTheMarkedNeighboursAfterWindow",
     {event(0, "1F9999"), event(50063, "0F9999", kMarked), event(80000, "0F9999")},
     2,
     LossWindows{{metres(51438), metres(80000)}, metres(80000), {metres(80000) + metres(1000), metres(300000)}}},
    {"FirstEventPastTheLaunchConnector",
     {event(50000, "0F9999")},
     0,
     LossWindows{{2 * metres(1000), metres(50000)}, metres(50000), {metres(50000) + metres(1000), metres(300000)}}},
    {"LaunchHasNothingBeforeIt", {event(0, "1F9999"), event(50000, "0F9999")}, 0, std::nullopt},
    {"EventsCloserThanADeadZone", {event(0, "1F9999"), event(50000, "0F9999"), event(50500, "0F9999")}, 1,
     std::nullopt},
    {"TheLastKeyEvent", {event(0, "1F9999"), event(50000, "0F9999")}, 2, std::nullopt},
};

class EventWindows : public testing::TestWithParam<EventWindowsCase> {};

TEST_P(EventWindows, FromMarkersElseFromNeighbours) {
  const EventWindowsCase& c = GetParam();
  EXPECT_EQ(event_windows(record_of(c.events, 300000), c.index), c.windows);
}

INSTANTIATE_TEST_SUITE_P(Table, EventWindows, testing::ValuesIn(kEventWindows),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(LossTrace, EndsAtTheFibreEndNotAtAGhostPastIt) {
  sor::SORFile record = record_of({event(0, "1F9999"), event(100000, "1E9999")}, 200000);
  const OtdrDataSummary summary = synthetic(10, [](double) { return 0.0; });
  const Result<LossTrace> got = loss_trace(record, summary);
  ASSERT_TRUE(got) << got.error().message();
  EXPECT_EQ(got->fibre_end_m, metres(100000));

  const Result<LossTrace> unplotted = loss_trace(record, OtdrDataSummary{});
  ASSERT_FALSE(unplotted);
  EXPECT_EQ(unplotted.error().message(), kNoLossSamples);
}

// Every real trace's own least-squares events, measured again on the trace
// with the instrument's windows, beside the loss the instrument stored.
struct Reproduced {
  double difference_db = 0;        // measured − stored
  std::size_t fewest_samples = 0;  // in the shorter window
};

// Fills `by_maker`, by the supplier named in each trace.
void reproduce_corpus(std::map<std::string, std::vector<Reproduced>>& by_maker) {
  for (const char* folder : {"", "/cable"}) {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TRACELOOM_CORPUS_DIR) + folder)) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_regular_file() || name == "README.md" || name.starts_with("rev1_")) continue;
      SCOPED_TRACE(name);
      const Result<sor::SORFile> record = read_trace_record(entry.path().string());
      ASSERT_TRUE(record) << record.error().message();
      const Result<OtdrDataSummary> summary = build_summary(*record);
      ASSERT_TRUE(summary) << summary.error().message();
      const Result<LossTrace> trace = loss_trace(*record, *summary);
      ASSERT_TRUE(trace) << trace.error().message();
      const std::string maker = record->supplier_parameters->supplier_name;
      for (const sor::KeyEvent& event : record->key_events->key_events) {
        const std::optional<LossWindows> windows = marker_windows(event, record->fixed_parameters->group_index);
        if (event.loss_measurement_technique != "LS" || !windows) continue;
        SCOPED_TRACE(event.event_number);
        const Result<MeasuredLoss> measured = measure_loss(*trace, *windows);
        ASSERT_TRUE(measured) << measured.error().message();
        const auto samples = [&](const FibreSpan& span) {
          return static_cast<std::size_t>(std::floor(span.to_m / summary->step + 1e-6) -
                                          std::ceil(span.from_m / summary->step - 1e-6) + 1);
        };
        by_maker[maker].push_back({measured->loss_db - event.event_loss / 1000.0,
                                   std::min(samples(measured->before), samples(measured->after))});
      }
    }
  }
}

// The instruments store losses to 0.001 dB, so the typical event must come
// back within twice that, and an event fitted over long windows (200 samples
// or more each, where the noise of a few samples cannot tilt a line) within
// 0.005 dB. Between two events a few tens of metres apart an instrument fits
// windows of 5 to 20 samples and evidently weighs them its own way: there the
// figures part by up to 0.08 dB, which 0.1 dB bounds.
TEST(LeastSquaresCorpus, ReproducesTheInstrumentsOwnLosses) {
  std::map<std::string, std::vector<Reproduced>> by_maker;
  reproduce_corpus(by_maker);
  ASSERT_EQ(by_maker.size(), 3u);  // the EXFO, OptixS and cable instruments store LS markers
  for (const auto& [maker, events] : by_maker) {
    SCOPED_TRACE(maker);
    std::vector<double> sizes;
    for (const Reproduced& event : events) {
      sizes.push_back(std::abs(event.difference_db));
      EXPECT_LE(sizes.back(), event.fewest_samples >= 200 ? 0.005 : 0.1) << event.fewest_samples << " samples";
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_LE(sizes[sizes.size() / 2], 0.002);
  }
}

// The cable job, each fibre shot from both ends: where both instruments
// reported an event, the loss measured on one direction's trace with the other
// direction's windows mirrored onto it must be the loss that direction's own
// instrument stored. The windows are not the same ones that instrument fitted
// (the other end's neighbouring events bound them), so the figures part by a
// little more than the instruments' own reproduction: 0.02 dB, a tenth of what
// decides a re-splice.
TEST(LeastSquaresCorpus, MirroredWindowsGiveTheOtherInstrumentsLoss) {
  std::vector<double> sizes;
  for (int fibre = 1; fibre <= 4; ++fibre) {
    const std::string number = "000" + std::to_string(fibre) + "_1550.sor";
    const std::string east = std::string(TRACELOOM_CORPUS_DIR) + "/cable/ELMMIL" + number;
    const std::string west = std::string(TRACELOOM_CORPUS_DIR) + "/cable/MILELM" + number;
    for (const auto& [reporting, measured] : {std::pair{east, west}, std::pair{west, east}}) {
      SCOPED_TRACE(reporting);
      const Result<sor::SORFile> a = read_trace_record(reporting);
      const Result<sor::SORFile> b = read_trace_record(measured);
      ASSERT_TRUE(a && b);
      const Result<OtdrDataSummary> summary_b = build_summary(*b);
      ASSERT_TRUE(summary_b);
      const Result<LossTrace> trace_b = loss_trace(*b, *summary_b);
      ASSERT_TRUE(trace_b);
      for (const sor::KeyEvent& event : a->key_events->key_events) {
        const std::optional<LossWindows> windows = marker_windows(event, a->fixed_parameters->group_index);
        if (!windows) continue;
        const LossWindows on_b = mirror_windows(*windows, trace_b->fibre_end_m);
        const auto seen_by_b = std::find_if(
            b->key_events->key_events.begin(), b->key_events->key_events.end(), [&](const sor::KeyEvent& other) {
              const double at = event_distance_m(other.event_propogation_time, b->fixed_parameters->group_index);
              return std::abs(at - on_b.event_m) <= 10;
            });
        if (seen_by_b == b->key_events->key_events.end()) continue;
        SCOPED_TRACE(event.event_number);
        const Result<MeasuredLoss> got = measure_loss(*trace_b, on_b);
        ASSERT_TRUE(got) << got.error().message();
        sizes.push_back(std::abs(got->loss_db - seen_by_b->event_loss / 1000.0));
        EXPECT_LE(sizes.back(), 0.02);
      }
    }
  }
  ASSERT_GE(sizes.size(), 30u);  // 33 events both instruments reported within 10 m
  std::sort(sizes.begin(), sizes.end());
  EXPECT_LE(sizes[sizes.size() / 2], 0.003);
}

}  // namespace
}  // namespace traceloom::core
