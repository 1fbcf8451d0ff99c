#include "src/core/least_squares_loss.h"

#include <algorithm>
#include <cmath>

#include "src/core/key_event_rules.h"

namespace traceloom::core {
namespace {

// A window's edges are taken as samples when within this share of a step of
// one: marker times are whole multiples of the sample spacing, which the
// conversion to metres does not always keep exact.
constexpr double kEdgeSlack = 1e-6;

// The sample indices at or inside [from_m, to_m], as if the trace went on
// for ever: [first, last), empty when none are.
struct SampleRange {
  std::size_t first = 0;
  std::size_t last = 0;

  std::size_t size() const { return last > first ? last - first : 0; }
};

SampleRange positions_in(const FibreSpan& span, double step_m) {
  if (!(step_m > 0) || !(span.to_m >= span.from_m) || span.to_m < 0) return {};
  const double first = std::max(0.0, std::ceil(span.from_m / step_m - kEdgeSlack));
  // Beyond 2^53 indices are no longer whole numbers; no trace comes near.
  const double last = std::min(std::floor(span.to_m / step_m + kEdgeSlack), 9007199254740992.0);
  if (!(last >= first)) return {};
  return {static_cast<std::size_t>(first), static_cast<std::size_t>(last) + 1};
}

// The parts of `span` outside every dead zone (open intervals, so that a
// window may end where a zone begins).
std::vector<FibreSpan> outside_dead_zones(const FibreSpan& span, std::span<const FibreSpan> dead_zones) {
  std::vector<FibreSpan> parts = {span};
  for (const FibreSpan& zone : dead_zones) {
    std::vector<FibreSpan> kept;
    for (const FibreSpan& part : parts) {
      if (zone.to_m <= part.from_m || zone.from_m >= part.to_m) {
        kept.push_back(part);
        continue;
      }
      if (zone.from_m > part.from_m) kept.push_back({part.from_m, zone.from_m});
      if (zone.to_m < part.to_m) kept.push_back({zone.to_m, part.to_m});
    }
    parts = std::move(kept);
  }
  return parts;
}

// The level at the event of the least-squares line through the finite samples
// of `range`, which lies within the graph and holds some.
double level_at_event(std::span<const std::array<double, 2>> graph, SampleRange range, double event_index) {
  double count = 0;
  double sum_x = 0;
  double sum_y = 0;
  for (std::size_t i = range.first; i < range.last; ++i) {
    if (!std::isfinite(graph[i][1])) continue;
    count += 1;
    sum_x += static_cast<double>(i) - event_index;
    sum_y += graph[i][1];
  }
  const double mean_x = sum_x / count;
  const double mean_y = sum_y / count;
  double sxx = 0;
  double sxy = 0;
  for (std::size_t i = range.first; i < range.last; ++i) {
    if (!std::isfinite(graph[i][1])) continue;
    const double dx = static_cast<double>(i) - event_index - mean_x;
    sxx += dx * dx;
    sxy += dx * (graph[i][1] - mean_y);
  }
  const double slope = sxx > 0 ? sxy / sxx : 0;
  return mean_y - slope * mean_x;
}

struct FittedWindow {
  double level_at_event = 0;
  FibreSpan span;  // the part of the window fitted
};

// How many of the trace's samples in `range` have a finite level.
std::size_t finite_samples(std::span<const std::array<double, 2>> graph, SampleRange range) {
  std::size_t finite = 0;
  for (std::size_t i = range.first; i < std::min(range.last, graph.size()); ++i) finite += std::isfinite(graph[i][1]);
  return finite;
}

// Cuts one window as measure_loss says and fits its line.
Result<FittedWindow> fit_window(const LossTrace& trace, const FibreSpan& window, double event_m) {
  const auto too_short = [&](const FibreSpan& span) {
    return positions_in(span, trace.step_m).size() < kMinimumWindowSamples;
  };
  const FibreSpan on_trace = {std::max(0.0, window.from_m), window.to_m};
  if (too_short(on_trace)) return Error(kTooFewSamples);
  const FibreSpan within_fibre = {on_trace.from_m, std::min(on_trace.to_m, trace.fibre_end_m)};
  if (too_short(within_fibre)) return Error(kWindowPastFibreEnd);
  const double trace_end_m = trace.step_m * (static_cast<double>(trace.graph.size()) - 1);
  const FibreSpan within_trace = {within_fibre.from_m, std::min(within_fibre.to_m, trace_end_m)};
  if (too_short(within_trace)) return Error(kWindowPastTraceEnd);

  // Another event inside the window splits it; the part nearest the event is
  // the backscatter that leads to it.
  std::optional<FibreSpan> nearest;
  const auto distance = [&](const FibreSpan& part) { return std::max(part.from_m - event_m, event_m - part.to_m); };
  for (const FibreSpan& part : outside_dead_zones(within_trace, trace.dead_zones)) {
    if (finite_samples(trace.graph, positions_in(part, trace.step_m)) < kMinimumWindowSamples) continue;
    if (!nearest || distance(part) < distance(*nearest)) nearest = part;
  }
  if (!nearest) {
    const bool zones_took_them =
        finite_samples(trace.graph, positions_in(within_trace, trace.step_m)) >= kMinimumWindowSamples;
    return Error(zones_took_them ? kWindowInDeadZone : kTooFewSamples);
  }
  return FittedWindow{level_at_event(trace.graph, positions_in(*nearest, trace.step_m), event_m / trace.step_m),
                      *nearest};
}

// Where the trace shows an event rather than backscatter: up to where its
// after-window begins when markers 2 to 4 stand in order around it (the launch
// event has them, without a before-window), else for `fallback_m`.
FibreSpan dead_zone_of(const sor::KeyEvent& event, std::int32_t group_index, double fallback_m) {
  const std::int32_t at = event.event_propogation_time;
  const double at_m = event_distance_m(at, group_index);
  const bool marked = 0 <= event.marker_location_2 && event.marker_location_2 <= at && at < event.marker_location_3 &&
                      event.marker_location_3 < event.marker_location_4;
  return {at_m, marked ? event_distance_m(event.marker_location_3, group_index) : at_m + fallback_m};
}

// Where a record's trace shows its events rather than backscatter, as
// LossTrace describes it. Needs key events and a group index above zero.
struct EventZones {
  std::optional<FibreSpan> launch;     // the launch connector's, when no key event is the launch
  std::vector<FibreSpan> after_event;  // one per key event but the last
};

EventZones event_zones(const sor::SORFile& record) {
  const std::int32_t group_index = record.fixed_parameters->group_index;
  const std::vector<std::int16_t>& pulse_widths = record.fixed_parameters->pulse_widths_used;
  // Pulse widths are in nanoseconds; times in units of 100 ps.
  const double pulse_m =
      pulse_widths.empty() ? 0 : event_distance_m(std::max<std::int32_t>(0, pulse_widths.front()) * 10, group_index);
  const std::vector<sor::KeyEvent>& events = record.key_events->key_events;
  const bool launch_is_event =
      !events.empty() && event_distance_m(events.front().event_propogation_time, group_index) <= 2 * pulse_m;
  EventZones zones;
  if (!launch_is_event) zones.launch = FibreSpan{0, 2 * pulse_m};
  for (std::size_t i = 0; i < events.size(); ++i) {
    const bool reflection = is_reflective(events[i].event_code) || (i == 0 && launch_is_event);
    zones.after_event.push_back(dead_zone_of(events[i], group_index, reflection ? 2 * pulse_m : pulse_m));
  }
  return zones;
}

}  // namespace

std::optional<LossWindows> marker_windows(const sor::KeyEvent& event, std::int32_t group_index) {
  const std::int32_t m1 = event.marker_location_1;
  const std::int32_t m2 = event.marker_location_2;
  const std::int32_t m3 = event.marker_location_3;
  const std::int32_t m4 = event.marker_location_4;
  const std::int32_t at = event.event_propogation_time;
  if (group_index <= 0 || !(0 <= m1 && m1 < m2 && m2 <= at && at <= m3 && m3 < m4)) return std::nullopt;
  const auto metres = [&](std::int32_t time) { return event_distance_m(time, group_index); };
  return LossWindows{{metres(m1), metres(m2)}, metres(at), {metres(m3), metres(m4)}};
}

LossWindows mirror_windows(const LossWindows& windows, double fibre_end_m) {
  const double event_m = fibre_end_m - windows.event_m;
  const double gap_before = windows.event_m - windows.before.to_m;
  const double gap_after = windows.after.from_m - windows.event_m;
  return {{fibre_end_m - windows.after.to_m, event_m - gap_before},
          event_m,
          {event_m + gap_after, fibre_end_m - windows.before.from_m}};
}

std::optional<LossWindows> event_windows(const sor::SORFile& record, std::size_t index) {
  if (!record.key_events || !record.fixed_parameters || record.fixed_parameters->group_index <= 0) {
    return std::nullopt;
  }
  const std::vector<sor::KeyEvent>& events = record.key_events->key_events;
  if (index >= events.size()) return std::nullopt;
  const std::int32_t group_index = record.fixed_parameters->group_index;
  if (std::optional<LossWindows> marked = marker_windows(events[index], group_index)) return marked;

  const EventZones zones = event_zones(record);
  const double at_m = event_distance_m(events[index].event_propogation_time, group_index);
  const double before_from_m = index > 0 ? zones.after_event[index - 1].to_m : zones.launch ? zones.launch->to_m : at_m;
  const std::int32_t next = index + 1 < events.size() ? events[index + 1].event_propogation_time
                                                      : record.key_events->last_key_event.event_propogation_time;
  const LossWindows windows{{before_from_m, at_m}, at_m, {zones.after_event[index].to_m, event_distance_m(next, group_index)}};
  if (!(windows.before.from_m < windows.before.to_m) || !(windows.after.from_m < windows.after.to_m)) {
    return std::nullopt;
  }
  return windows;
}

Result<LossTrace> loss_trace(const sor::SORFile& record, const OtdrDataSummary& summary) {
  if (!record.key_events || !record.fixed_parameters || record.fixed_parameters->group_index <= 0) {
    return Error(kNoLossTrace);
  }
  if (summary.graph.empty()) return Error(kNoLossSamples);
  const std::int32_t group_index = record.fixed_parameters->group_index;
  const sor::KeyEvents& key_events = *record.key_events;
  const std::size_t fibre_end = fibre_end_index(key_events);
  const std::int32_t fibre_end_time = fibre_end < key_events.key_events.size()
                                          ? key_events.key_events[fibre_end].event_propogation_time
                                          : key_events.last_key_event.event_propogation_time;
  LossTrace trace{summary.graph, summary.step, event_distance_m(fibre_end_time, group_index), {}};
  EventZones zones = event_zones(record);
  if (zones.launch) trace.dead_zones.push_back(*zones.launch);
  trace.dead_zones.insert(trace.dead_zones.end(), zones.after_event.begin(), zones.after_event.end());
  return trace;
}

Result<MeasuredLoss> measure_loss(const LossTrace& trace, const LossWindows& windows) {
  if (!(windows.event_m >= 0 && windows.event_m <= trace.fibre_end_m)) return Error(kEventPastFibreEnd);
  Result<FittedWindow> before = fit_window(trace, windows.before, windows.event_m);
  if (!before) return std::move(before).error();
  Result<FittedWindow> after = fit_window(trace, windows.after, windows.event_m);
  if (!after) return std::move(after).error();
  return MeasuredLoss{before->level_at_event - after->level_at_event, before->span, after->span};
}

}  // namespace traceloom::core
