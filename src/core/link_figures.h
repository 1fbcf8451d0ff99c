// The link between the cords: where the link a contractor hands over starts
// and ends on a trace whose launch and receive cords are test equipment, and
// its length, loss and fibre attenuation.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace traceloom::core {

// The cords' lengths in metres; 0 is no cord.
struct CordLengths {
  double launch_m = 0;
  double receive_m = 0;
};

// One event as the link reads it, in the order of distance.
struct LinkEvent {
  double distance_m = 0;
  bool reflective = false;
  std::optional<double> loss_db;  // absent when not measured
  // The reflectances seen: a trace's own in [0]; for a fibre shot from both
  // ends A→B in [0] and B→A in [1]. Absent when not measured or not to be
  // judged (a direction's own fibre end, which is its cord's open end).
  std::array<std::optional<double>, 2> reflectances_db;
  // The fibre's attenuation between the previous event (or the start) and
  // this one; absent when not measured.
  std::optional<double> lead_in_attenuation_db_per_km;
  // The number the event is shown by: a trace's events by the numbers their
  // file stores (some count from 0), so that a reason's "Event 3" is the row
  // numbered 3; absent for rows numbered by their place, from 1.
  std::optional<long> number;
};

// A link's bound: a distance, at an event (its index) or between events.
struct LinkBound {
  double distance_m = 0;
  std::optional<std::size_t> event;
};

struct LinkSpan {
  LinkBound start;
  LinkBound end;
  double length_m = 0;
  // The link's events' losses, start and end events included, plus each
  // stretch of fibre's attenuation times its length.
  double loss_db = 0;
  // The fibre's loss over its length: absent for a link of no length.
  std::optional<double> attenuation_db_per_km;
  std::vector<std::string> warnings;  // bounds not at a connector, values not measured
};

// How far from a cord's length its connector may lie: the larger of 10 m
// and 2 % of the length.
double connector_tolerance_m(double cord_m);

// The link between the cords on `events`, whose fibre end is events[fibre_end].
//
// It starts at the event nearest the launch cord's length within its
// tolerance (for no launch cord: an event within 10 m of the start, else the
// start itself), and ends at the event before the fibre end nearest the fibre
// end less the receive cord within its tolerance (for no receive cord: the
// fibre end). A cord whose connector is not found bounds the link at its
// length, with a warning. Absent when the cords leave no link before the
// fibre end. A loss or attenuation not measured counts as 0, with a warning
// naming it; events are named "Event n", n their index + 1.
std::optional<LinkSpan> find_link(std::span<const LinkEvent> events, std::size_t fibre_end, const CordLengths& cords);

// Whether events[index] lies within the link: between its bounds, and not
// past the fibre end.
bool is_in_link(const LinkSpan& link, std::span<const LinkEvent> events, std::size_t fibre_end, std::size_t index);

// `value` with `decimals` decimals ("%.*f"), however large it is.
std::string fixed_text(double value, int decimals);

// "37,718.79 m": metres grouped by thousands, two decimals.
std::string metres_text(double metres);

// "Link 1,001.86–68,549.48 m", `what` first.
std::string span_place_text(const char* what, double from_m, double to_m);

// "Event 7 at 37,718.79 m": the event at `index` in `events`, by its number.
std::string event_place_text(std::span<const LinkEvent> events, std::size_t index);

}  // namespace traceloom::core
