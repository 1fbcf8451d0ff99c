// An event's loss read off a trace by the two-line least-squares method: a
// straight line fitted to the backscatter before the event and one after it,
// the loss being the step between the two lines at the event.
//
// Instruments measure an event this way and store where they fitted in the
// event's marker locations ("LS" technique); the same windows, mirrored, tell
// where to measure the event on the trace shot from the fibre's other end,
// when that direction's instrument did not report it (events without marker
// windows take windows built from their neighbours: event_windows):
//
//   const auto windows = event_windows(record_a, index_a);
//   const auto trace_b = loss_trace(record_b, summary_b);
//   if (windows && trace_b) loss = measure_loss(*trace_b, mirror_windows(*windows, trace_b->fibre_end_m));
//
// Positions are metres from the trace's first sample, as the plotted summary
// has them (sample i at i × step); levels are the summary's, in dB, falling
// along the fibre, so a loss is positive and a gainer negative.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sor/types.h"
#include "src/core/summary.h"
#include "support/result.h"

namespace traceloom::core {

// Why an event's loss could not be read off a trace.
inline constexpr const char* kNoLossTrace = "Trace has no key events or group index to measure on";
inline constexpr const char* kNoLossSamples = "Trace has no samples to measure on";
inline constexpr const char* kNoFitWindows = "Event has no fibre beside it to fit a line to";
inline constexpr const char* kEventPastFibreEnd = "Event lies past the fibre end";
inline constexpr const char* kWindowPastFibreEnd = "Fit window lies past the fibre end";
inline constexpr const char* kWindowPastTraceEnd = "Fit window lies past the end of the trace";
inline constexpr const char* kWindowInDeadZone = "Fit window lies inside a dead zone";
inline constexpr const char* kTooFewSamples = "Fit window holds too few samples";

// A line is fitted only through at least this many samples: fewer let the
// trace's noise tilt it. Instruments fit windows down to about this length
// between two close events.
inline constexpr std::size_t kMinimumWindowSamples = 5;

// A stretch of fibre, in metres from the trace's start.
struct FibreSpan {
  double from_m = 0;
  double to_m = 0;

  bool operator==(const FibreSpan&) const = default;
};

// Where an event's loss is read: the backscatter before it, its position, and
// the backscatter after it. Between the windows lies the event itself (its
// rise and fall, or the smeared step of a splice), which no line is fitted to.
struct LossWindows {
  FibreSpan before;
  double event_m = 0;
  FibreSpan after;

  bool operator==(const LossWindows&) const = default;
};

// The windows an instrument fitted an event with, from its marker locations
// (one-way travel times, like the event's own): marker 1 to marker 2 before
// the event, marker 3 to marker 4 after it (marker 5 is not used). Absent
// unless 0 ≤ m1 < m2 ≤ event ≤ m3 < m4: the launch event (nothing before it)
// and instruments that leave the markers zero or unset have none. Needs a
// group index above zero.
std::optional<LossWindows> marker_windows(const sor::KeyEvent& event, std::int32_t group_index);

// The same windows on the trace shot from the fibre's other end, whose fibre
// end lies at `fibre_end_m` on its own axis: a position x becomes
// fibre_end_m − x, and the windows change sides. Each window's far end is
// mirrored; its near end keeps its gap to the event on the same side as
// before, since an event's own transition follows it in the direction the
// light travels, whichever end it was shot from.
LossWindows mirror_windows(const LossWindows& windows, double fibre_end_m);

// The windows to measure key event `index` of `record` with, on its own trace
// (its events in the record's order: the ordinary ones, then the last one).
// Its markers' (marker_windows) when they give some. Else, for the launch
// event and the events of instruments that leave the markers zero, windows
// built as instruments place theirs, from the event's neighbours and the
// pulse width: before it, from where the previous event's dead zone ends (for
// the first event, the launch connector's: see LossTrace) up to the event;
// after it, from where its own dead zone ends up to the next event. Absent
// when either window would be empty (the launch, with nothing before it;
// events closer than a dead zone), for the record's last key event (nothing
// after it but the fibre's end), and without a group index.
std::optional<LossWindows> event_windows(const sor::SORFile& record, std::size_t index);

// One trace as the measurement reads it. `graph` and `step_m` view the
// summary passed to loss_trace, which must outlive this.
struct LossTrace {
  std::span<const std::array<double, 2>> graph;
  double step_m = 0;
  double fibre_end_m = 0;  // the fibre end's distance (fibre_end_index), not a ghost's past it
  // Where the trace shows an event rather than the fibre's backscatter: after
  // every key event but the last, up to the start of its own after-window
  // when its markers give one, else for two pulse lengths after a reflection
  // and one after any other event; and at the trace's start, the launch
  // connector's (its first event's when that lies within two pulse lengths of
  // the start, else two pulse lengths). Samples strictly inside are not fitted.
  std::vector<FibreSpan> dead_zones;
};

// The trace of a record and its summary; fails with kNoLossTrace without key
// events or a group index above zero, and with kNoLossSamples for a summary
// without samples (a trace that cannot be plotted).
Result<LossTrace> loss_trace(const sor::SORFile& record, const OtdrDataSummary& summary);

struct MeasuredLoss {
  double loss_db = 0;  // the step between the lines at the event: before minus after
  FibreSpan before;    // the stretches the lines were fitted to, after trimming
  FibreSpan after;
};

// Fits a least-squares line to the samples of each window and returns the
// step between them at the event. Each window is first cut at the fibre end
// and at the trace's last sample; of its parts outside the dead zones, the
// one nearest the event with enough samples is fitted (another event in the
// window would otherwise add its own step); non-finite levels are left out.
//
// Fails with kEventPastFibreEnd when the event lies outside [0, fibre end];
// for a window left with fewer than kMinimumWindowSamples samples, with
// kWindowPastFibreEnd or kWindowPastTraceEnd when that cut took them,
// kWindowInDeadZone when the dead zones did, and kTooFewSamples otherwise.
Result<MeasuredLoss> measure_loss(const LossTrace& trace, const LossWindows& windows);

}  // namespace traceloom::core
