#include "src/core/bidirectional.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <tuple>

#include "src/core/key_event_rules.h"
#include "src/core/least_squares_loss.h"
#include "src/core/pair_verdict.h"

namespace traceloom::core {
namespace {

// One key event as the analysis reads it.
struct Event {
  double distance_m = 0;  // on the trace's own axis
  std::string code;
  double loss_db = 0;
  std::optional<double> reflectance_db;
  std::size_t number = 0;  // 1-based, in the record's order
};

struct TraceEvents {
  std::vector<Event> events;  // every key event, the last one last
  std::size_t fibre_end = 0;  // index of the fibre end event
  double length_m = 0;        // the fibre end's distance
};

template <typename KeyEvent>
Event read_event(const KeyEvent& event, std::int32_t group_index, std::size_t number) {
  return {event_distance_m(event.event_propogation_time, group_index), event.event_code, event.event_loss / 1000.0,
          measured_reflectance_db(event.event_reflectance), number};
}

Result<TraceEvents> read_events(const DirectionalTrace& trace) {
  const sor::SORFile& record = trace.record;
  if (!record.fixed_parameters || record.fixed_parameters->group_index <= 0) {
    return Error(kNoGroupIndexIn + trace.path);
  }
  if (!record.key_events) return Error(kNoKeyEventsIn + trace.path);
  const std::int32_t group_index = record.fixed_parameters->group_index;
  TraceEvents read;
  for (const sor::KeyEvent& event : record.key_events->key_events) {
    read.events.push_back(read_event(event, group_index, read.events.size() + 1));
  }
  read.events.push_back(read_event(record.key_events->last_key_event, group_index, read.events.size() + 1));
  read.fibre_end = fibre_end_index(*record.key_events);
  read.length_m = read.events[read.fibre_end].distance_m;
  return read;
}

Result<std::int16_t> nominal_wavelength(const DirectionalTrace& trace) {
  if (!trace.record.general_parameters || trace.record.general_parameters->nominal_wavelength == 0) {
    return Error(kNoNominalWavelengthIn + trace.path);
  }
  return trace.record.general_parameters->nominal_wavelength;
}

// The words of an event code: how the event arose, then its kind of reflection.
std::string kind_words(const std::string& code) {
  std::string words;
  if (code.size() > 1) {
    switch (code[1]) {
      case 'E': words = "End of fibre"; break;
      case 'O': words = "No end of fibre found - out of range"; break;
      case 'F': words = "Found event"; break;
      case 'A': words = "Added event"; break;
      case 'M': words = "Moved event"; break;
      default: break;
    }
  }
  if (!code.empty()) {
    switch (code[0]) {
      case '0': words += " - non-reflective"; break;
      case '1': words += " - reflective"; break;
      case '2': words += " - saturated or clipped reflection"; break;
      default: break;
    }
  }
  return words;
}

// Whether a trace's first event is its launch event: within the tolerance of
// the start, and not also its fibre end.
bool has_launch_event(const TraceEvents& trace, double tolerance_m) {
  return trace.fibre_end > 0 && trace.events.front().distance_m <= tolerance_m;
}

// Pairs of (index in A, index in B) that are the same event.
std::vector<std::pair<std::size_t, std::size_t>> pair_events(const TraceEvents& a, const TraceEvents& b,
                                                             double tolerance_m) {
  const std::size_t last_a = a.fibre_end;
  const std::size_t last_b = b.fibre_end;
  std::vector<bool> used_a(a.events.size(), false);
  std::vector<bool> used_b(b.events.size(), false);
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  const auto take = [&](std::size_t in_a, std::size_t in_b) {
    used_a[in_a] = used_b[in_b] = true;
    pairs.emplace_back(in_a, in_b);
  };
  if (has_launch_event(b, tolerance_m)) take(last_a, 0);
  if (has_launch_event(a, tolerance_m)) take(0, last_b);

  // The other events, nearest pairs first, each event in one pair at most.
  std::vector<std::tuple<double, std::size_t, std::size_t>> candidates;
  for (std::size_t i = 0; i < a.events.size(); ++i) {
    for (std::size_t j = 0; j < b.events.size(); ++j) {
      if (used_a[i] || used_b[j] || i == last_a || j == last_b) continue;
      const double gap = std::abs(a.events[i].distance_m - (b.length_m - b.events[j].distance_m));
      if (gap <= tolerance_m) candidates.emplace_back(gap, i, j);
    }
  }
  std::sort(candidates.begin(), candidates.end());
  for (const auto& [gap, i, j] : candidates) {
    if (!used_a[i] && !used_b[j]) take(i, j);
  }
  return pairs;
}

std::optional<double> average(std::optional<double> x, std::optional<double> y) {
  if (!x || !y) return std::nullopt;
  return (*x + *y) / 2;
}

AlignedEvent aligned(const Event* from_a, const Event* from_b, double mirrored_b_m) {
  AlignedEvent row;
  const std::string& code = from_a != nullptr ? from_a->code : from_b->code;
  row.kind = kind_words(code);
  row.reflective = is_reflective(code);
  if (from_a != nullptr) {
    row.position_a_to_b_m = from_a->distance_m;
    row.loss_a_to_b_db = from_a->loss_db;
    row.loss_a_to_b_source = LossSource::kInstrument;
    row.reflectance_a_to_b_db = from_a->reflectance_db;
    row.event_a = from_a->number;
  }
  if (from_b != nullptr) {
    row.position_b_to_a_m = mirrored_b_m;
    row.loss_b_to_a_db = from_b->loss_db;
    row.loss_b_to_a_source = LossSource::kInstrument;
    row.reflectance_b_to_a_db = from_b->reflectance_db;
    row.event_b = from_b->number;
  }
  row.position_m = average(row.position_a_to_b_m, row.position_b_to_a_m)
                       .value_or(from_a != nullptr ? from_a->distance_m : mirrored_b_m);
  row.loss_average_db = average(row.loss_a_to_b_db, row.loss_b_to_a_db);
  row.seen_from = from_a == nullptr ? SeenFrom::kBToA : from_b == nullptr ? SeenFrom::kAToB : SeenFrom::kBoth;
  return row;
}

// The loss of one of `reporting`'s key events read off the silent direction's
// trace, with the event's windows mirrored onto it. An event past either
// trace's fibre end (a ghost) has no loss to read, whatever its windows.
Result<double> loss_on_trace(const DirectionalTrace& reporting, const TraceEvents& reported, const Event& event,
                             const Result<LossTrace>& silent) {
  if (!silent) return silent.error();
  const double mirrored_m = silent->fibre_end_m - event.distance_m;
  if (event.distance_m > reported.length_m || !(mirrored_m >= 0 && mirrored_m <= silent->fibre_end_m)) {
    return Error(kEventPastFibreEnd);
  }
  const std::optional<LossWindows> windows = event_windows(reporting.record, event.number - 1);
  if (!windows) return Error(kNoFitWindows);
  Result<MeasuredLoss> measured = measure_loss(*silent, mirror_windows(*windows, silent->fibre_end_m));
  if (!measured) return std::move(measured).error();
  return measured->loss_db;
}

// Gives a row that only one direction's instrument reported the other
// direction's loss as measured on its trace, or the reason it could not be.
void add_silent_loss(AlignedEvent& row, const Result<double>& measured) {
  if (!measured) {
    row.unmeasured_reason = measured.error().message();
    return;
  }
  const bool silent_b = row.seen_from == SeenFrom::kAToB;
  (silent_b ? row.loss_b_to_a_db : row.loss_a_to_b_db) = *measured;
  (silent_b ? row.loss_b_to_a_source : row.loss_a_to_b_source) = LossSource::kTrace;
  row.loss_average_db = average(row.loss_a_to_b_db, row.loss_b_to_a_db);
}

// How much of a section's length at each end is left out of its attenuation:
// the dead zone after an event and the event's own step lie there, and a
// launch read inside its dead zone would show a rise, not a loss.
constexpr double kSectionEndMargin = 0.1;

// The samples from `from` to `to` metres, found by halving: a section reads
// only its own samples, not the whole trace, so the link figures take one pass
// over the samples however many events there are. Distances rise with a step
// of zero or more; any other step reads them all.
std::span<const std::array<double, 2>> samples_between(const OtdrDataSummary& summary, double from, double to) {
  const std::vector<std::array<double, 2>>& graph = summary.graph;
  if (!(summary.step >= 0)) return graph;
  const auto first =
      std::partition_point(graph.begin(), graph.end(), [&](const auto& point) { return point[0] < from; });
  const auto last = std::partition_point(first, graph.end(), [&](const auto& point) { return point[0] <= to; });
  return {first, last};
}

// dB per km of the fall in level from `near_m` to `far_m` on one trace: the
// negated slope of the least-squares line through the samples of the section's
// middle, without its ends. Absent with fewer than two samples there.
std::optional<double> attenuation(const OtdrDataSummary& summary, double near_m, double far_m) {
  if (far_m <= near_m) return std::nullopt;
  const double margin = (far_m - near_m) * kSectionEndMargin;
  const double from = near_m + margin;
  const double to = far_m - margin;
  double count = 0;
  double sum_x = 0;
  double sum_y = 0;
  double sum_xx = 0;
  double sum_xy = 0;
  for (const auto& [x, level] : samples_between(summary, from, to)) {
    if (x < from || x > to) continue;
    // Kilometres from the section's start keep the sums small and well conditioned.
    const double km = (x - near_m) / 1000.0;
    count += 1;
    sum_x += km;
    sum_y += level;
    sum_xx += km * km;
    sum_xy += km * level;
  }
  const double spread = count * sum_xx - sum_x * sum_x;
  if (count < 2 || spread <= 0) return std::nullopt;
  return -(count * sum_xy - sum_x * sum_y) / spread;
}

std::vector<Section> sections(const std::vector<AlignedEvent>& rows, const DirectionalTrace& a,
                              const DirectionalTrace& b, double length_b_m) {
  std::vector<Section> found;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    Section section;
    section.from_m = rows[i - 1].position_m;
    section.to_m = rows[i].position_m;
    section.attenuation_a_to_b_db_per_km = attenuation(a.summary, section.from_m, section.to_m);
    section.attenuation_b_to_a_db_per_km =
        attenuation(b.summary, length_b_m - section.to_m, length_b_m - section.from_m);
    section.attenuation_average_db_per_km =
        average(section.attenuation_a_to_b_db_per_km, section.attenuation_b_to_a_db_per_km);
    found.push_back(section);
  }
  return found;
}

// The plotted levels of an opened trace, or none when it cannot be plotted.
OtdrDataSummary levels_of(const OpenedTraces& traces, const std::string& path) {
  auto summary = traces.get_summary(path);
  return summary ? std::move(*summary) : OtdrDataSummary{};
}

}  // namespace

double default_tolerance_m(double fibre_length_a_m) { return std::max(10.0, 0.005 * fibre_length_a_m); }

const char* loss_source_word(LossSource source) {
  return source == LossSource::kTrace ? "trace" : "instrument";
}

const char* seen_from_word(SeenFrom seen) {
  switch (seen) {
    case SeenFrom::kAToB: return "a_to_b";
    case SeenFrom::kBToA: return "b_to_a";
    case SeenFrom::kBoth: break;
  }
  return "both";
}

Result<BidirectionalResult> analyse_bidirectional(const DirectionalTrace& a, const DirectionalTrace& b,
                                                  std::optional<double> tolerance_m,
                                                  const AcceptanceLimits& limits, const CordLengths& cords) {
  auto events_a = read_events(a);
  if (!events_a) return std::move(events_a).error();
  auto events_b = read_events(b);
  if (!events_b) return std::move(events_b).error();
  auto wavelength_a = nominal_wavelength(a);
  if (!wavelength_a) return std::move(wavelength_a).error();
  auto wavelength_b = nominal_wavelength(b);
  if (!wavelength_b) return std::move(wavelength_b).error();
  if (*wavelength_a != *wavelength_b) return Error(kDifferentWavelengths);

  BidirectionalResult result;
  result.tolerance_m = tolerance_m.value_or(default_tolerance_m(events_a->length_m));
  result.limits_name = limits.name;
  const auto pairs = pair_events(*events_a, *events_b, result.tolerance_m);
  std::vector<bool> paired_a(events_a->events.size(), false);
  std::vector<bool> paired_b(events_b->events.size(), false);
  const auto mirrored = [&](std::size_t in_b) { return events_b->length_m - events_b->events[in_b].distance_m; };
  for (const auto& [in_a, in_b] : pairs) {
    paired_a[in_a] = paired_b[in_b] = true;
    result.events.push_back(aligned(&events_a->events[in_a], &events_b->events[in_b], mirrored(in_b)));
  }
  const Result<LossTrace> trace_a = loss_trace(a.record, a.summary);
  const Result<LossTrace> trace_b = loss_trace(b.record, b.summary);
  for (std::size_t i = 0; i < events_a->events.size(); ++i) {
    if (paired_a[i]) continue;
    AlignedEvent row = aligned(&events_a->events[i], nullptr, 0);
    add_silent_loss(row, loss_on_trace(a, *events_a, events_a->events[i], trace_b));
    result.events.push_back(std::move(row));
  }
  for (std::size_t j = 0; j < events_b->events.size(); ++j) {
    if (paired_b[j]) continue;
    AlignedEvent row = aligned(nullptr, &events_b->events[j], mirrored(j));
    add_silent_loss(row, loss_on_trace(b, *events_b, events_b->events[j], trace_a));
    result.events.push_back(std::move(row));
  }
  std::stable_sort(result.events.begin(), result.events.end(),
                   [](const AlignedEvent& x, const AlignedEvent& y) { return x.position_m < y.position_m; });

  LinkFigures& link = result.link;
  link.length_a_to_b_m = events_a->length_m;
  link.length_b_to_a_m = events_b->length_m;
  link.length_difference_m = link.length_a_to_b_m - link.length_b_to_a_m;
  const sor::LastKeyEvent& end_a = a.record.key_events->last_key_event;
  const sor::LastKeyEvent& end_b = b.record.key_events->last_key_event;
  link.end_to_end_loss_a_to_b_db = measured_db(end_a.end_to_end_loss);
  link.end_to_end_loss_b_to_a_db = measured_db(end_b.end_to_end_loss);
  link.end_to_end_loss_average_db = average(link.end_to_end_loss_a_to_b_db, link.end_to_end_loss_b_to_a_db);
  link.optical_return_loss_a_to_b_db = end_a.optical_return_loss / 1000.0;
  link.optical_return_loss_b_to_a_db = end_b.optical_return_loss / 1000.0;
  link.sections = sections(result.events, a, b, events_b->length_m);
  link.fibre_end_event_a = events_a->fibre_end + 1;
  link.fibre_end_event_b = events_b->fibre_end + 1;
  judge_pair(result, cords, limits);
  return result;
}

Result<BidirectionalResult> analyse_opened(const OpenedTraces& traces, const std::string& path_a,
                                           const std::string& path_b, std::optional<double> tolerance_m,
                                           const AcceptanceLimits& limits, const CordLengths& cords) {
  auto record_a = traces.get_sorfile(path_a);
  if (!record_a) return std::move(record_a).error();
  auto record_b = traces.get_sorfile(path_b);
  if (!record_b) return std::move(record_b).error();
  const OtdrDataSummary levels_a = levels_of(traces, path_a);
  const OtdrDataSummary levels_b = levels_of(traces, path_b);
  return analyse_bidirectional({path_a, *record_a, levels_a}, {path_b, *record_b, levels_b}, tolerance_m, limits, cords);
}

}  // namespace traceloom::core
