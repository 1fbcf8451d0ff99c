// The window-state record: what is remembered of each window between runs, its
// file form, and how a remembered position is brought back onto the screens.
// No GTK here; the window side lives in window_state_keeper.h.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "support/result.h"

namespace traceloom::shell {

struct WindowRecord {
  std::uint32_t width = 0;   // inner size, physical pixels
  std::uint32_t height = 0;
  std::int32_t x = 0;        // outer position, physical pixels
  std::int32_t y = 0;
  bool maximized = false;
  bool visible = true;
};

// Records by window label ("main").
using WindowRecords = std::map<std::string, WindowRecord, std::less<>>;

// Pretty-printed JSON: {"main": {"width": 800, "height": 600, "x": 0, ...}}.
[[nodiscard]] std::string window_records_to_json(const WindowRecords& records);

// Reads what window_records_to_json wrote. A record with a member missing, of
// the wrong type or out of its range fails the whole file: a half-read state
// is worse than none.
[[nodiscard]] Result<WindowRecords> window_records_from_json(std::string_view text);

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Where to put a window remembered at `window`, given the monitors' work areas
// now. A window whose title strip is still reachable on some work area stays
// where it was; otherwise it moves onto the nearest work area, shrunk to fit.
// With no work areas known the window is left alone.
[[nodiscard]] Rect place_on_screen(Rect window, std::span<const Rect> work_areas);

}  // namespace traceloom::shell
