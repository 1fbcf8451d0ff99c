/*
 * Reads and writes window records as JSON and chooses where a remembered window goes on the
 * current work areas. Reading checks each member's presence, type and range through read_integer
 * and read_flag. read_record stops at the first failure, and that failure fails the whole
 * document. Placement keeps a window whose title strip can still be grabbed on some area;
 * otherwise it clamps the window into the nearest area. The geometry helpers work in 64-bit
 * integers, so sums of int positions and sizes cannot overflow.
 */
#include "src/shell/window_state.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace traceloom::shell {
namespace {

using nlohmann::json;

// Enough of a window's top edge to grab it by its title bar.
constexpr std::int64_t kTitleStripHeight = 32;
// A window counts as reachable when two parts lie on one work area: this much of its width (or all
// of it, if narrower) and this much of its title strip's height.
constexpr std::int64_t kGrabWidth = 64;
constexpr std::int64_t kGrabHeight = 16;

Error bad_record(const std::string& where, const std::string& what) {
  return Error("Malformed window state", where + ": " + what);
}

// A JSON integer converts to Int only if it fits. A value the parser holds as unsigned is compared
// with Int's maximum alone, so values beyond int64 still compare correctly. A signed value is
// checked against both ends, so -1 for a uint32 field falls below its minimum of 0.
template <typename Int>
Result<Int> read_integer(const json& record, const std::string& label, const char* key) {
  auto member = record.find(key);
  if (member == record.end() || !member->is_number_integer()) {
    return bad_record(label + "." + key, "an integer is required");
  }
  if (member->is_number_unsigned()) {
    auto value = member->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
      return bad_record(label + "." + key, "out of range");
    }
    return static_cast<Int>(value);
  }
  auto value = member->get<std::int64_t>();
  if (value < static_cast<std::int64_t>(std::numeric_limits<Int>::min()) ||
      value > static_cast<std::int64_t>(std::numeric_limits<Int>::max())) {
    return bad_record(label + "." + key, "out of range");
  }
  return static_cast<Int>(value);
}

Result<bool> read_flag(const json& record, const std::string& label, const char* key) {
  auto member = record.find(key);
  if (member == record.end() || !member->is_boolean()) return bad_record(label + "." + key, "true or false is required");
  return member->get<bool>();
}

Result<WindowRecord> read_record(const json& record, const std::string& label) {
  if (!record.is_object()) return bad_record(label, "an object is required");
  auto width = read_integer<std::uint32_t>(record, label, "width");
  if (!width) return std::move(width).error();
  auto height = read_integer<std::uint32_t>(record, label, "height");
  if (!height) return std::move(height).error();
  // This check runs only after both sizes are read, so a missing height is reported before a zero
  // width.
  if (*width == 0 || *height == 0) return bad_record(label, "an empty size");
  auto x = read_integer<std::int32_t>(record, label, "x");
  if (!x) return std::move(x).error();
  auto y = read_integer<std::int32_t>(record, label, "y");
  if (!y) return std::move(y).error();
  auto maximized = read_flag(record, label, "maximized");
  if (!maximized) return std::move(maximized).error();
  auto visible = read_flag(record, label, "visible");
  if (!visible) return std::move(visible).error();
  return WindowRecord{*width, *height, *x, *y, *maximized, *visible};
}

// Returns the length of the span two intervals share, which is negative when they are apart.
// Example: 3100+800 against 1920+1280 gives 3200 - 3100 = 100.
std::int64_t overlap(std::int64_t start_a, std::int64_t length_a, std::int64_t start_b, std::int64_t length_b) {
  return std::min(start_a + length_a, start_b + length_b) - std::max(start_a, start_b);
}

bool title_strip_shown(const Rect& window, const Rect& area) {
  std::int64_t strip = std::min<std::int64_t>(window.height, kTitleStripHeight);
  return overlap(window.x, window.width, area.x, area.width) >= std::min<std::int64_t>(window.width, kGrabWidth) &&
         overlap(window.y, strip, area.y, area.height) >= std::min<std::int64_t>(strip, kGrabHeight);
}

// Returns the distance between two intervals, or zero when they touch or overlap.
std::int64_t gap(std::int64_t start_a, std::int64_t length_a, std::int64_t start_b, std::int64_t length_b) {
  return std::max<std::int64_t>({0, start_b - (start_a + length_a), start_a - (start_b + length_b)});
}

std::int64_t squared_distance(const Rect& window, const Rect& area) {
  std::int64_t dx = gap(window.x, window.width, area.x, area.width);
  std::int64_t dy = gap(window.y, window.height, area.y, area.height);
  return dx * dx + dy * dy;
}

}  // namespace

std::string window_records_to_json(const WindowRecords& records) {
  // ordered_json keeps the members in the order written, and records come out in the map's label
  // order.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [label, record] : records) {
    out[label] = {{"width", record.width}, {"height", record.height}, {"x", record.x},
                  {"y", record.y},         {"maximized", record.maximized}, {"visible", record.visible}};
  }
  return out.dump(2) + "\n";
}

Result<WindowRecords> window_records_from_json(std::string_view text) {
  // With exceptions turned off, a parse error yields a discarded value instead of throwing.
  json document = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return Error("Malformed window state", "not JSON");
  if (!document.is_object()) return bad_record("(top)", "an object is required");
  WindowRecords records;
  for (const auto& [label, value] : document.items()) {
    auto record = read_record(value, label);
    if (!record) return std::move(record).error();
    records.emplace(label, *record);
  }
  return records;
}

Rect place_on_screen(Rect window, std::span<const Rect> work_areas) {
  if (work_areas.empty()) return window;
  if (std::ranges::any_of(work_areas, [&](const Rect& area) { return title_strip_shown(window, area); })) {
    return window;
  }
  // Ties go to the first area listed, since min_element returns the first smallest element.
  const Rect& area = *std::ranges::min_element(
      work_areas, {}, [&](const Rect& candidate) { return squared_distance(window, candidate); });
  Rect placed;
  // With non-negative sizes, the placed size never exceeds the area's. The clamp's upper bound
  // therefore never falls below its lower one, as std::clamp requires.
  placed.width = std::min(window.width, area.width);
  placed.height = std::min(window.height, area.height);
  placed.x = std::clamp(window.x, area.x, area.x + area.width - placed.width);
  placed.y = std::clamp(window.y, area.y, area.y + area.height - placed.height);
  return placed;
}

}  // namespace traceloom::shell
