// Both directions of one fibre: the key events of a trace shot from end A and
// one shot from end B, lined up on A's axis, with each event's losses averaged
// over the two directions and judged against acceptance limits.
//
// Distances are the events' travel times at each trace's own group index. B's
// events are mirrored onto A's axis by B's own fibre end: x = L_B − d_B, L_B
// being the distance of B's fibre end (fibre_end_index). Every key event takes
// part (there are no display thresholds here).
//
// Where only one direction's instrument reported an event, the other
// direction's loss is read off its own trace (least_squares_loss.h), so that
// every event inside the fibre gets a two-ended figure when the trace allows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sor/types.h"
#include "src/core/opened_traces.h"
#include "src/core/summary.h"
#include "src/core/verdict.h"
#include "support/result.h"

namespace traceloom::core {

// Why two traces cannot be analysed together. The texts naming a trace end
// with its path.
inline constexpr const char* kDifferentWavelengths = "Traces have different nominal wavelengths";
inline constexpr const char* kNoKeyEventsIn = "Trace has no key events: ";
inline constexpr const char* kNoGroupIndexIn = "Trace has no group index: ";
inline constexpr const char* kNoNominalWavelengthIn = "Trace has no nominal wavelength: ";

// Events of A and B closer than this on A's axis are the same event; when not
// given, the larger of 10 m and 0.5 % of A's fibre length.
double default_tolerance_m(double fibre_length_a_m);

// One trace as opened: its path (for error texts), record and plotted levels.
// An empty graph leaves the section attenuations from that side absent.
struct DirectionalTrace {
  std::string path;
  const sor::SORFile& record;
  const OtdrDataSummary& summary;
};

enum class SeenFrom { kBoth, kAToB, kBToA };

// "both", "a_to_b" or "b_to_a".
const char* seen_from_word(SeenFrom seen);

// Where a direction's loss comes from: its instrument's key event, or the
// least-squares step measured on its trace where its instrument was silent.
enum class LossSource { kInstrument, kTrace };

// "instrument" or "trace".
const char* loss_source_word(LossSource source);

struct AlignedEvent {
  // On A's axis: the mean of A's distance and B's mirrored one when both
  // instruments reported the event, else the reporting side's.
  double position_m = 0;
  std::optional<double> position_a_to_b_m;  // A's distance, when A's instrument reported it
  std::optional<double> position_b_to_a_m;  // B's mirrored distance, when B's instrument reported it
  std::string kind;                         // the event code's words, from A's event, else B's
  std::optional<double> loss_a_to_b_db;
  std::optional<double> loss_b_to_a_db;
  std::optional<LossSource> loss_a_to_b_source;  // absent with no figure
  std::optional<LossSource> loss_b_to_a_source;
  // Why the silent direction's loss could not be read off its trace (a text
  // of least_squares_loss.h); the event is then judged one way.
  std::optional<std::string> unmeasured_reason;
  std::optional<double> loss_average_db;  // whenever both directions have a figure
  std::optional<double> reflectance_a_to_b_db;
  std::optional<double> reflectance_b_to_a_db;
  SeenFrom seen_from = SeenFrom::kBoth;
  std::optional<std::size_t> event_a;  // the key event's number (1-based) in A's record, when A saw it
  std::optional<std::size_t> event_b;  // the same in B's record
  bool reflective = false;             // by the code the kind is read from
  bool in_link = false;                // inside the link between the cords
  std::optional<Verdict> verdict;      // absent when nothing of it was judged
  bool pass = true;                    // the verdict is not a fail
};

// The fibre between two neighbouring aligned events.
struct Section {
  double from_m = 0;
  double to_m = 0;
  std::optional<double> attenuation_a_to_b_db_per_km;
  std::optional<double> attenuation_b_to_a_db_per_km;
  std::optional<double> attenuation_average_db_per_km;
};

struct LinkFigures {
  double length_a_to_b_m = 0;
  double length_b_to_a_m = 0;
  double length_difference_m = 0;  // A's length minus B's
  std::optional<double> end_to_end_loss_a_to_b_db;
  std::optional<double> end_to_end_loss_b_to_a_db;
  std::optional<double> end_to_end_loss_average_db;
  std::optional<double> optical_return_loss_a_to_b_db;
  std::optional<double> optical_return_loss_b_to_a_db;
  std::vector<Section> sections;
  std::size_t fibre_end_event_a = 0;  // 1-based key event numbers of each trace's fibre end
  std::size_t fibre_end_event_b = 0;
  // The link between the cords on A's axis, judged on the rows: event numbers
  // are 1-based positions in `events`.
  LinkVerdict judged;
  bool pass = true;  // the verdict is not a fail
};

struct BidirectionalResult {
  double tolerance_m = 0;
  std::optional<std::string> limits_name;  // the name of the limits judged by
  std::vector<AlignedEvent> events;  // by position on A's axis
  LinkFigures link;
};

// Lines up A and B and judges each event. `tolerance_m` absent means
// default_tolerance_m. Fails with kDifferentWavelengths, or a kNo…In text and
// the path of the trace it names.
//
// Pairing: a trace's launch event is its first key event when it lies within
// the tolerance of the trace's start and is not its fibre end. A's fibre end
// pairs with B's launch event and B's fibre end with A's launch event,
// whatever their distance; the other events pair nearest first within the
// tolerance, each at most once.
//
// An event one direction's instrument did not report is measured on that
// direction's trace: with the reporting event's windows (event_windows),
// mirrored onto the silent trace by that trace's own fibre end
// (mirror_windows). A trace that cannot be plotted, a window past the fibre
// end or in a dead zone leave the event one-way, with the reason.
//
// Judging: judge_pair (pair_verdict.h) on the rows as shown, the link between
// `cords` on A's axis.
//
// Section attenuation: the fall in level per kilometre along the section, read
// from each trace's graph (B's at the mirrored positions) as the slope of the
// least-squares line through the samples of the section's middle 80 %: the
// dead zones after its events stay out.
Result<BidirectionalResult> analyse_bidirectional(const DirectionalTrace& a, const DirectionalTrace& b,
                                                  std::optional<double> tolerance_m,
                                                  const AcceptanceLimits& limits, const CordLengths& cords = {});

// The same for two opened traces, by path: fails with kNoRecord for a path
// not opened. A trace that cannot be plotted has no levels, so its section
// attenuations are absent.
Result<BidirectionalResult> analyse_opened(const OpenedTraces& traces, const std::string& path_a,
                                           const std::string& path_b, std::optional<double> tolerance_m,
                                           const AcceptanceLimits& limits, const CordLengths& cords = {});

}  // namespace traceloom::core
