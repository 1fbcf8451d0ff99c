/*
 * Checks how key_events_block decodes a key-events block: a signed 16-bit count, then count minus
 * one ordinary events, then one last event that adds end-to-end and optical-return-loss fields
 * after the common part. Blocks are built with the sor_builder helpers, so each test states only
 * the bytes it varies. key_events_content(n) yields n ordinary events plus the last one, with a
 * count of n + 1. Well-formed blocks are checked field by field, and broken ones come from one
 * table in which every entry must be refused.
 */
#include <gtest/gtest.h>

#include "sor/block_decoders.h"
#include "sor/parser.h"
#include "tests/helpers/sor_builder.h"

namespace {

using traceloom::sor::key_events_block;
using traceloom::testing::Bytes;
using traceloom::testing::key_event_common;
using traceloom::testing::key_events_content;
using traceloom::testing::last_key_event_bytes;
using traceloom::testing::prefixed;
using traceloom::testing::reader;

// Writes the count as a little-endian i16 ahead of the given event bytes, so a count can disagree
// with the events that follow it.
Bytes with_count(std::int16_t count, const Bytes& events) { return Bytes().i16(count).append(events); }

TEST(KeyEvents, SingleEventIsTheLastOne) {
  Bytes block = key_events_content(0);
  // Two count bytes plus the whole last event; any change in the helper's layout shows here first.
  ASSERT_EQ(block.size(), 2u + 65u);
  auto got = key_events_block(reader(block));
  ASSERT_TRUE(got) << got.error().detail();
  EXPECT_EQ(got->number_of_key_events, 1);
  // A count of one means the only event is the last one, so the ordinary list stays empty.
  EXPECT_TRUE(got->key_events.empty());
  const auto& last = got->last_key_event;
  EXPECT_EQ(last.event_number, 1);
  EXPECT_EQ(last.event_propogation_time, 99999);
  EXPECT_EQ(last.attenuation_coefficient_lead_in_fiber, 326);
  EXPECT_EQ(last.event_loss, -1);
  EXPECT_EQ(last.event_reflectance, -44177);
  EXPECT_EQ(last.event_code, "2E9999");
  EXPECT_EQ(last.loss_measurement_technique, "LS");
  EXPECT_EQ(last.marker_location_1, 101);
  EXPECT_EQ(last.marker_location_2, 102);
  EXPECT_EQ(last.marker_location_3, 103);
  EXPECT_EQ(last.marker_location_4, 104);
  EXPECT_EQ(last.marker_location_5, 105);
  EXPECT_EQ(last.comment, "");
  EXPECT_EQ(last.end_to_end_loss, 17460);
  EXPECT_EQ(last.end_to_end_marker_position_1, 201);
  EXPECT_EQ(last.end_to_end_marker_position_2, 202);
  EXPECT_EQ(last.optical_return_loss, 65535);
  EXPECT_EQ(last.optical_return_loss_marker_position_1, 203);
  EXPECT_EQ(last.optical_return_loss_marker_position_2, 204);
}

TEST(KeyEvents, OrdinaryEventsThenTheLast) {
  // The name prefix is optional: the same decoder reads this prefixed block and the bare one
  // above.
  Bytes block = prefixed("KeyEvents", with_count(3, key_event_common(1, 1000, "1F9999", "splice")
                                                        .append(key_event_common(2, 2000, "0F", ""))
                                                        .append(last_key_event_bytes(3, 3000, "end"))));
  auto got = key_events_block(reader(block));
  ASSERT_TRUE(got) << got.error().detail();
  EXPECT_EQ(got->number_of_key_events, 3);
  ASSERT_EQ(got->key_events.size(), 2u);
  EXPECT_EQ(got->key_events[0].event_number, 1);
  EXPECT_EQ(got->key_events[0].event_code, "1F9999");
  EXPECT_EQ(got->key_events[0].comment, "splice");
  EXPECT_EQ(got->key_events[1].event_propogation_time, 2000);
  EXPECT_EQ(got->key_events[1].event_code, "0F");
  EXPECT_EQ(got->last_key_event.event_number, 3);
  EXPECT_EQ(got->last_key_event.comment, "end");
  EXPECT_EQ(got->last_key_event.end_to_end_loss, 17460);
}

TEST(KeyEvents, BytesAfterTheLastEventAreIgnored) {
  // Even a trailing byte above 0x7F passes, so nothing after the last event is examined.
  EXPECT_TRUE(key_events_block(reader(key_events_content(1).hex({0xE9, 0}))));
}

TEST(KeyEvents, CommonPartLeavesTheRestAfterItsComment) {
  Bytes bytes = key_event_common(4, 5, "1F9999", "abc").raw("next");
  traceloom::sor::Reader rest = reader(bytes);
  // parse_key_event_common reads through the comment's NUL and advances the caller's reader, so
  // the four bytes of "next" are still left.
  auto got = traceloom::sor::parse_key_event_common(rest);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->comment, "abc");
  EXPECT_EQ(rest.remaining(), 4u);
}

TEST(KeyEvents, AsManyAsAFileMayHoldAreRead) {
  // The block's count here is kMaxKeyEvents, the largest accepted; one more is refused in the
  // table below.
  auto got = key_events_block(reader(key_events_content(static_cast<int>(traceloom::sor::kMaxKeyEvents) - 1)));
  ASSERT_TRUE(got) << got.error().detail();
  EXPECT_EQ(got->key_events.size(), traceloom::sor::kMaxKeyEvents - 1);
}

struct BrokenCase {
  const char* name;
  Bytes block;
};

class BrokenKeyEvents : public testing::TestWithParam<BrokenCase> {};

// Each table entry must make the decoder fail, whatever the reason.
TEST_P(BrokenKeyEvents, Fails) { EXPECT_FALSE(key_events_block(reader(GetParam().block))); }

// Counts of zero or below are refused, as are counts the bytes cannot back. Offsets count from the
// block start: 2 skips the count, the technique sits 20 bytes into the event and the event code
// 14. The last case therefore puts a NUL in the code's third byte and 0x80 in its sixth, which
// fixed-text rules refuse even after the NUL. Bytes 0xFF and 0x7F make the count 32767.
const BrokenCase kBroken[] = {
    {"Empty", Bytes()},
    {"ZeroEvents", with_count(0, last_key_event_bytes(1, 0))},
    {"NegativeCount", with_count(-1, last_key_event_bytes(1, 0))},
    {"MostNegativeCount", with_count(-32768, last_key_event_bytes(1, 0))},
    {"CountBeyondTheEvents", key_events_content(1).set(0, 3)},
    // Refused from the count alone, although every event follows.
    {"MoreThanAFileMayHold", key_events_content(static_cast<int>(traceloom::sor::kMaxKeyEvents))},
    {"MostPositiveCount", key_events_content(0).set(0, 0xFF).set(1, 0x7F)},
    {"CutInLastEventsEndToEndFields", key_events_content(0).chop(1)},
    {"NoRoomForEndToEndFields", with_count(1, key_event_common(1, 0))},
    {"CommentWithoutNul", with_count(1, key_event_common(1, 0).chop(1).raw("comment"))},
    {"HighByteInComment", with_count(1, last_key_event_bytes(1, 0, "d\xE9j\xE0"))},
    {"HighByteInTechnique", key_events_content(0).set(2 + 20, 0xE9)},
    {"HighByteAfterNulInEventCode", key_events_content(0).set(2 + 14 + 2, 0).set(2 + 14 + 5, 0x80)},
};
INSTANTIATE_TEST_SUITE_P(Table, BrokenKeyEvents, testing::ValuesIn(kBroken),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
