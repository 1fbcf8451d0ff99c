// The key events block: the events found along the fibre, the final one
// carrying the end-to-end figures of the link.
#include "sor/block_decoders.h"
#include "sor/field_reader.h"
#include "sor/parser.h"

namespace traceloom::sor {
namespace {

// KeyEvent and LastKeyEvent are records of their own that share these members.
template <typename Event>
void read_common_part(FieldReader& f, Event& e) {
  // The order of these reads is the order of the fields in the file; both event records call this
  // so that their shared fields are read identically.
  f.number(e.event_number, "event_number");
  f.number(e.event_propogation_time, "event_propogation_time");
  f.number(e.attenuation_coefficient_lead_in_fiber, "attenuation_coefficient_lead_in_fiber");
  f.number(e.event_loss, "event_loss");
  f.number(e.event_reflectance, "event_reflectance");
  f.fixed_text(e.event_code, 6, "event_code");
  f.fixed_text(e.loss_measurement_technique, 2, "loss_measurement_technique");
  f.number(e.marker_location_1, "marker_location_1");
  f.number(e.marker_location_2, "marker_location_2");
  f.number(e.marker_location_3, "marker_location_3");
  f.number(e.marker_location_4, "marker_location_4");
  f.number(e.marker_location_5, "marker_location_5");
  // The comment runs to its NUL, so events differ in length, and the next event begins right after
  // that NUL.
  f.terminated_text(e.comment, "comment");
}

}  // namespace

// Reads from the shared rest of the block and leaves it just past the comment, so successive calls
// walk through consecutive events.
Result<KeyEvent> parse_key_event_common(Reader& rest) {
  KeyEvent event;
  FieldReader f(rest);
  read_common_part(f, event);
  return std::move(f).finish(std::move(event));
}

// The end-to-end figures come right after the common part's comment.
Result<LastKeyEvent> last_key_event(Reader& rest) {
  LastKeyEvent event;
  FieldReader f(rest);
  read_common_part(f, event);
  f.number(event.end_to_end_loss, "end_to_end_loss");
  f.number(event.end_to_end_marker_position_1, "end_to_end_marker_position_1");
  f.number(event.end_to_end_marker_position_2, "end_to_end_marker_position_2");
  f.number(event.optical_return_loss, "optical_return_loss");
  f.number(event.optical_return_loss_marker_position_1, "optical_return_loss_marker_position_1");
  f.number(event.optical_return_loss_marker_position_2, "optical_return_loss_marker_position_2");
  return std::move(f).finish(std::move(event));
}

Result<KeyEvents> key_events_block(Reader block) {
  block.skip_prefix("KeyEvents");
  KeyEvents events;
  // The offset is kept before the read so that count errors point at the count itself.
  const std::size_t count_offset = block.offset();
  auto count = block.read<std::int16_t>();
  if (!count) return std::move(count).error().with_context("number_of_key_events");
  events.number_of_key_events = *count;

  // The count includes the final event, so a block holds at least one.
  if (*count <= 0) return negative_count(*count - 1, count_offset).with_context("ordinary key events");
  // A count of 0 was already reported as count -1 of ordinary events. The cap is checked before
  // anything is reserved, so a large stated count fails without allocating.
  if (static_cast<std::size_t>(*count) > kMaxKeyEvents) {
    return unparsable(std::to_string(*count) + " key events pass the " + std::to_string(kMaxKeyEvents) +
                          " a file may hold",
                      count_offset)
        .with_context("number_of_key_events");
  }
  // Count is at least 1 here, so this never wraps: a count of 3 gives two ordinary events, then
  // the last.
  const auto ordinary = static_cast<std::size_t>(*count - 1);
  reserve_bounded(events.key_events, ordinary);
  for (std::size_t i = 0; i < ordinary; ++i) {
    auto event = parse_key_event_common(block);
    if (!event) return std::move(event).error().with_context("key event " + std::to_string(i));
    events.key_events.push_back(std::move(*event));
  }

  // Read even when the count is 1 and there are no ordinary events.
  auto last = last_key_event(block);
  if (!last) return std::move(last).error().with_context("last key event");
  events.last_key_event = std::move(*last);
  return events;
}

}  // namespace traceloom::sor
