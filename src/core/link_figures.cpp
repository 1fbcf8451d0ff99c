/*
 * Finds where the link between a trace's launch and receive cords begins and ends, then totals its
 * length, loss and fibre attenuation, and formats the distances and event names its warnings
 * carry. find_link places each bound with nearest_event and passes the finished bounds to
 * add_losses. add_losses walks the events once up to the fibre end and uses is_in_link to pick the
 * events whose losses count, so the bounds must be final before it runs.
 */
#include "src/core/link_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "src/core/verdict_texts.h"

namespace traceloom::core {
namespace {

// The event nearest `target_m` among events[from, to) within `tolerance_m`.
std::optional<std::size_t> nearest_event(std::span<const LinkEvent> events, std::size_t from, std::size_t to,
                                         double target_m, double tolerance_m) {
  // Ties keep the earlier event, as only a strictly smaller gap replaces it; an empty range or no
  // event within tolerance gives no result.
  std::optional<std::size_t> nearest;
  for (std::size_t i = from; i < to; ++i) {
    const double gap = std::abs(events[i].distance_m - target_m);
    if (gap <= tolerance_m && (!nearest || gap < std::abs(events[*nearest].distance_m - target_m))) nearest = i;
  }
  return nearest;
}

LinkBound at_event(std::span<const LinkEvent> events, std::size_t index) {
  return {events[index].distance_m, index};
}

// The stretches of fibre between the link's events, each at its following
// event's lead-in attenuation, and the events' own losses.
void add_losses(std::span<const LinkEvent> events, std::size_t fibre_end, LinkSpan& link) {
  double fibre_loss_db = 0;
  // Starting at the nearer of the link start and the first event makes the first stretch run from
  // a start lying before event 0 up to event 0, counted at event 0's lead-in attenuation.
  double from_m = std::min(link.start.distance_m, events.front().distance_m);
  for (std::size_t i = 0; i <= fibre_end; ++i) {
    const LinkEvent& event = events[i];
    // Each stretch from the previous event to this one is clipped to the link: with a start at
    // 1,000 m, events at 800 m and 5,000 m, and 0.35 dB/km into the second, the 4,000 m counted
    // adds 1.4 dB; stretches wholly outside the bounds come out empty and are skipped.
    const double near_m = std::max(from_m, link.start.distance_m);
    const double far_m = std::min(event.distance_m, link.end.distance_m);
    from_m = event.distance_m;
    if (far_m > near_m) {
      if (event.lead_in_attenuation_db_per_km) {
        fibre_loss_db += *event.lead_in_attenuation_db_per_km * (far_m - near_m) / 1000;
      } else {
        link.warnings.push_back(span_place_text(kFibreFrom, near_m, far_m) + ": " + kAttenuationNotMeasured);
      }
    }
    // The fibre end's own loss is the fall into noise, not a loss within the link.
    if (i == fibre_end || !is_in_link(link, events, fibre_end, i)) continue;
    if (event.loss_db) {
      link.loss_db += *event.loss_db;
    } else {
      link.warnings.push_back(event_place_text(events, i) + ": " + kLossNotMeasured);
    }
  }
  link.loss_db += fibre_loss_db;
  // Only the fibre's share goes into the attenuation, not the events' losses.
  if (link.length_m > 0) link.attenuation_db_per_km = fibre_loss_db / (link.length_m / 1000);
}

}  // namespace

// A 500 m cord gets 10 m, a 1,000 m cord 20 m.
double connector_tolerance_m(double cord_m) { return std::max(10.0, 0.02 * cord_m); }

std::optional<LinkSpan> find_link(std::span<const LinkEvent> events, std::size_t fibre_end, const CordLengths& cords) {
  if (fibre_end >= events.size()) return std::nullopt;
  LinkSpan link;
  const auto start = nearest_event(events, 0, fibre_end, cords.launch_m, connector_tolerance_m(cords.launch_m));
  link.start = start ? at_event(events, *start) : LinkBound{cords.launch_m, std::nullopt};
  if (!start && cords.launch_m > 0) link.warnings.push_back(kNoLaunchConnector + metres_text(cords.launch_m));

  const double fibre_end_m = events[fibre_end].distance_m;
  if (cords.receive_m > 0) {
    const double target_m = fibre_end_m - cords.receive_m;
    // The receive connector is sought after the launch connector and before the fibre end; with
    // the fibre end at 68,600 m and a 1,000 m receive cord the target is 67,600 m, within 20 m.
    const auto end = nearest_event(events, start ? *start + 1 : 0, fibre_end, target_m,
                                   connector_tolerance_m(cords.receive_m));
    link.end = end ? at_event(events, *end) : LinkBound{target_m, std::nullopt};
    if (!end) link.warnings.push_back(kNoReceiveConnector + metres_text(target_m));
  } else {
    link.end = at_event(events, fibre_end);
  }
  if (link.end.distance_m <= link.start.distance_m) return std::nullopt;
  link.length_m = link.end.distance_m - link.start.distance_m;
  add_losses(events, fibre_end, link);
  return link;
}

bool is_in_link(const LinkSpan& link, std::span<const LinkEvent> events, std::size_t fibre_end, std::size_t index) {
  if (index > fibre_end) return false;
  if (index == link.start.event || index == link.end.event) return true;
  const double at_m = events[index].distance_m;
  return at_m >= link.start.distance_m && at_m <= link.end.distance_m;
}

std::string fixed_text(double value, int decimals) {
  // The first call only measures the text; the buffer gets one byte more for snprintf's
  // terminating null, which pop_back then drops.
  const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  text.pop_back();
  return text;
}

std::string metres_text(double metres) {
  const std::string digits = fixed_text(std::abs(metres), 2);
  const std::size_t point = std::min(digits.find('.'), digits.size());
  std::string grouped = digits.substr(0, point);
  // Commas go in from the right every three digits: "1234567" becomes "1234,567" then "1,234,567".
  for (std::size_t at = grouped.size(); at > 3; at -= 3) grouped.insert(at - 3, ",");
  // A negative value that rounds to "0.00" gets no sign, so -0.001 reads "0.00 m".
  const bool negative = metres < 0 && digits != "0.00";
  return (negative ? "-" : "") + grouped + digits.substr(point) + " m";
}

std::string span_place_text(const char* what, double from_m, double to_m) {
  std::string text = what + metres_text(from_m);
  text.resize(text.size() - 2);  // one unit for the span: "1,001.86–68,549.48 m"
  return text + "–" + metres_text(to_m);
}

std::string event_place_text(std::span<const LinkEvent> events, std::size_t index) {
  const LinkEvent& event = events[index];
  const long number = event.number.value_or(static_cast<long>(index) + 1);
  return kEventAt + std::to_string(number) + " at " + metres_text(event.distance_m);
}

}  // namespace traceloom::core
