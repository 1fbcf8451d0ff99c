/*
 * Tests the window-state file form and how a remembered window is placed on the current monitors.
 * Reading is checked three ways: by round trip, by the exact text written, and by a table of
 * malformed files that must each fail with one message. Placement is a table of window rectangles
 * tried against two side-by-side work areas, each expected either unchanged or pulled back.
 */
#include "src/shell/window_state.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace traceloom::shell {
namespace {

TEST(WindowRecordsJson, RoundTripsEveryField) {
  // These are the extremes of each field's type: the largest uint32 width and the smallest int32
  // x. The x is written as -2147483647 - 1 because 2147483648 on its own is not an int literal.
  WindowRecords records{{"main", WindowRecord{4294967295u, 1, -2147483647 - 1, 2147483647, true, false}},
                        {"other", WindowRecord{800, 600, 10, -20, false, true}}};
  auto read = window_records_from_json(window_records_to_json(records));
  ASSERT_TRUE(read.has_value()) << read.error().detail();
  ASSERT_EQ(read->size(), 2u);
  for (const auto& [label, record] : records) {
    SCOPED_TRACE(label);
    const WindowRecord& back = read->at(label);
    EXPECT_EQ(back.width, record.width);
    EXPECT_EQ(back.height, record.height);
    EXPECT_EQ(back.x, record.x);
    EXPECT_EQ(back.y, record.y);
    EXPECT_EQ(back.maximized, record.maximized);
    EXPECT_EQ(back.visible, record.visible);
  }
}

TEST(WindowRecordsJson, WritesReadableNamedMembers) {
  WindowRecords records{{"main", WindowRecord{1024, 768, 40, 30, false, true}}};
  // Members come out in declaration order, indented two spaces, with a closing newline.
  EXPECT_EQ(window_records_to_json(records),
            "{\n  \"main\": {\n    \"width\": 1024,\n    \"height\": 768,\n    \"x\": 40,\n    \"y\": 30,\n"
            "    \"maximized\": false,\n    \"visible\": true\n  }\n}\n");
}

struct MalformedCase {
  const char* name;
  const char* text;
};

// Test names and failure output show the case by name.
void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

// A valid record's members without the braces, for building good documents.
const char* const kGood = R"("width": 800, "height": 600, "x": 0, "y": 0, "maximized": false, "visible": true)";

// Each case breaks one rule. 800.5 is no integer, -1 is below an unsigned height, 4294967296 is
// one past uint32 and 2147483648 is one past int32. In the last case "other" lacks a height, so
// the valid "main" is refused along with it.
const MalformedCase kMalformed[] = {
    {"NotJson", "{\"main\": "},
    {"TopIsArray", "[]"},
    {"RecordIsNumber", R"({"main": 3})"},
    {"MissingWidth", R"({"main": {"height": 600, "x": 0, "y": 0, "maximized": false, "visible": true}})"},
    {"WidthIsText", R"({"main": {"width": "800", "height": 600, "x": 0, "y": 0, "maximized": false, "visible": true}})"},
    {"WidthIsFraction", R"({"main": {"width": 800.5, "height": 600, "x": 0, "y": 0, "maximized": false, "visible": true}})"},
    {"NegativeHeight", R"({"main": {"width": 800, "height": -1, "x": 0, "y": 0, "maximized": false, "visible": true}})"},
    {"ZeroWidth", R"({"main": {"width": 0, "height": 600, "x": 0, "y": 0, "maximized": false, "visible": true}})"},
    {"WidthPastUnsigned32", R"({"main": {"width": 4294967296, "height": 600, "x": 0, "y": 0, "maximized": false, "visible": true}})"},
    {"XPastSigned32", R"({"main": {"width": 800, "height": 600, "x": 2147483648, "y": 0, "maximized": false, "visible": true}})"},
    {"YBelowSigned32", R"({"main": {"width": 800, "height": 600, "x": 0, "y": -2147483649, "maximized": false, "visible": true}})"},
    {"MaximizedIsNumber", R"({"main": {"width": 800, "height": 600, "x": 0, "y": 0, "maximized": 1, "visible": true}})"},
    {"OneBadRecordSpoilsAll", R"({"other": {"width": 1}, "main": {"width": 800, "height": 600, "x": 0, "y": 0, "maximized": false, "visible": true}})"},
};

class WindowRecordsMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(WindowRecordsMalformed, IsRefusedWhole) {
  auto read = window_records_from_json(GetParam().text);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().message(), "Malformed window state");
}

INSTANTIATE_TEST_SUITE_P(Table, WindowRecordsMalformed, testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowRecordsJson, EmptyObjectIsNoRecords) {
  auto read = window_records_from_json("{}");
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(read->empty());
  auto good = window_records_from_json(std::string("{\"main\": {") + kGood + "}}");
  ASSERT_TRUE(good.has_value());
  EXPECT_EQ(good->at("main").width, 800u);
}

struct PlacementCase {
  const char* name;
  Rect window;
  std::vector<Rect> work_areas;
  Rect placed;
};

// Test names and failure output show the case by name.
void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

// Two monitors side by side: 1920x1080 with a 40 px panel at the top, and a
// 1280x1024 one to its right.
const std::vector<Rect> kTwoMonitors{{0, 40, 1920, 1040}, {1920, 0, 1280, 1024}};

// FullyOffRight, traced: from x 3300 the window shows no part of itself on either area. The second
// area is nearest, 100 px away against 1380, and x is clamped to 1920 + 1280 - 800 = 2400. In
// TitleJustReachable, the 32 px strip starting at y 24 overlaps the first area from 40 to 56,
// exactly the 16 needed. LargerThanWorkArea shrinks to the second area's 1280x1024 and sits at its
// corner.
const PlacementCase kPlacements[] = {
    {"InsideFirst", {100, 100, 800, 600}, kTwoMonitors, {100, 100, 800, 600}},
    {"InsideSecond", {2000, 100, 800, 600}, kTwoMonitors, {2000, 100, 800, 600}},
    {"SpanningBoth", {1500, 200, 800, 600}, kTwoMonitors, {1500, 200, 800, 600}},
    {"MostlyOffRightButGrabbable", {3100, 300, 800, 600}, kTwoMonitors, {3100, 300, 800, 600}},
    {"FullyOffRight", {3300, 300, 800, 600}, kTwoMonitors, {2400, 300, 800, 600}},
    {"FullyOffLeft", {-900, 300, 800, 600}, kTwoMonitors, {0, 300, 800, 600}},
    {"TitleUnderThePanel", {100, 0, 800, 600}, kTwoMonitors, {100, 40, 800, 600}},
    {"TitleJustReachable", {100, 24, 800, 600}, kTwoMonitors, {100, 24, 800, 600}},
    {"BelowEverything", {100, 5000, 800, 600}, kTwoMonitors, {100, 480, 800, 600}},
    {"GoneMonitorLeftOfScreen", {-2000, -1500, 800, 600}, kTwoMonitors, {0, 40, 800, 600}},
    {"LargerThanWorkArea", {5000, 0, 2500, 2000}, kTwoMonitors, {1920, 0, 1280, 1024}},
    {"NoMonitorsKnown", {-5000, -5000, 800, 600}, {}, {-5000, -5000, 800, 600}},
    {"NarrowWindowFullyShown", {1880, 100, 30, 30}, kTwoMonitors, {1880, 100, 30, 30}},
};

class WindowPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(WindowPlacement, KeepsOrPullsBackOnScreen) {
  const auto& c = GetParam();
  Rect placed = place_on_screen(c.window, c.work_areas);
  // Rect has no printer here, so the message spells out the placed rectangle.
  EXPECT_EQ(placed, c.placed) << placed.x << "," << placed.y << " " << placed.width << "x" << placed.height;
}

INSTANTIATE_TEST_SUITE_P(Table, WindowPlacement, testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace traceloom::shell
