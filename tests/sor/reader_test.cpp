/*
 * Pins the rules of Reader, the bounds-checked little-endian cursor that the block decoders read
 * through. It covers integer reads, skipping, taking sub-ranges, NUL-terminated and fixed-width
 * text, and list reads. A Reader can start at a base offset, and every offset it reports, in
 * errors and from offset(), counts from that base. Failed reads leave the position where it was,
 * which the tests check after each refusal. Text is refused when it holds a byte above 0x7F, but
 * only within the bytes the read would consume.
 */
#include "sor/reader.h"

#include <gtest/gtest.h>

#include <limits>

#include "sor/parser.h"
#include "tests/helpers/sor_builder.h"

namespace {

using traceloom::sor::Reader;
using traceloom::testing::Bytes;

TEST(Reader, IntegersAreLittleEndianWithTheirSignedness) {
  // 0x1234 as a uint16, then FF FF as int16 -1, FE FF FF FF as int32 -2, and the same four bytes
  // as uint32 0xFFFFFFFE.
  Bytes bytes = Bytes().hex({0x34, 0x12, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF});
  Reader r(bytes.span());
  EXPECT_EQ(*r.read<std::uint16_t>(), 0x1234);
  EXPECT_EQ(*r.read<std::int16_t>(), -1);
  EXPECT_EQ(*r.read<std::int32_t>(), -2);
  EXPECT_EQ(*r.read<std::uint32_t>(), 0xFFFFFFFEu);
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(Reader, FailedReadKeepsThePosition) {
  Bytes bytes = Bytes().hex({1, 2, 3});
  // Base offset 100: after the two-byte read the position is 102, and the four-byte read then
  // finds only one byte left.
  Reader r(bytes.span(), 100);
  ASSERT_TRUE(r.read<std::uint16_t>());
  auto failed = r.read<std::int32_t>();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().offset(), 102u);
  EXPECT_EQ(failed.error().message(), traceloom::sor::kUnparsable);
  EXPECT_EQ(r.offset(), 102u);
  // The failed read consumed nothing, so the last byte is still there.
  EXPECT_EQ(*r.read<std::uint8_t>(), 3);
}

TEST(Reader, TakeCannotWrapAround) {
  Bytes bytes = Bytes().zeros(8);
  Reader r(bytes.span());
  ASSERT_TRUE(r.skip(3));
  // Three of eight bytes are skipped, leaving five; a count near the size_t limit must not wrap
  // the end position around and pass.
  EXPECT_FALSE(r.take(std::numeric_limits<std::size_t>::max()));
  EXPECT_FALSE(r.take(6));
  auto sub = r.take(5);
  ASSERT_TRUE(sub);
  // The sub-reader keeps the parent's offsets, and taking it uses up those bytes in the parent.
  EXPECT_EQ(sub->offset(), 3u);
  EXPECT_EQ(sub->remaining(), 5u);
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(Reader, SkipPrefixNeedsTheWholeNameAndItsNul) {
  struct Case {
    Bytes bytes;
    bool skipped;
  };
  // text() appends a NUL and raw() does not. A match needs the exact name, case included, followed
  // at once by a NUL; whatever comes after is left unread.
  const Case cases[] = {
      {Bytes().text("Cksum").u8(1), true},
      {Bytes().text("Cksum"), true},
      {Bytes().raw("Cksum"), false},
      {Bytes().raw("Cksumm").u8(0), false},
      {Bytes().text("cksum"), false},
  };
  for (const Case& c : cases) {
    Reader r(c.bytes.span());
    EXPECT_EQ(r.skip_prefix("Cksum"), c.skipped);
    // On success the five letters and the NUL are skipped; on failure nothing moves.
    EXPECT_EQ(r.offset(), c.skipped ? 6u : 0u);
  }
}

struct TextCase {
  const char* name;
  Bytes bytes;
  std::optional<std::string> text;
  std::size_t consumed;
};

class TerminatedText : public testing::TestWithParam<TextCase> {};

// A successful read consumes the text and its NUL; a failed one consumes nothing.
TEST_P(TerminatedText, MatchesTable) {
  Reader r(GetParam().bytes.span());
  auto got = r.terminated_text();
  ASSERT_EQ(got.has_value(), GetParam().text.has_value());
  if (got) {
    EXPECT_EQ(*got, *GetParam().text);
  }
  EXPECT_EQ(r.offset(), GetParam().consumed);
}

// Only the bytes up to the NUL are checked, so 0xFF after it is fine while 0x80 before it fails
// the whole read.
const TextCase kTerminated[] = {
    {"Empty", Bytes().u8(0).raw("x"), "", 1},
    {"Word", Bytes().text("abc").text("def"), "abc", 4},
    {"NoNul", Bytes().raw("abc"), std::nullopt, 0},
    {"NothingLeft", Bytes(), std::nullopt, 0},
    {"HighByteBeforeNul", Bytes().raw("a\x80").u8(0), std::nullopt, 0},
    {"HighByteAfterNul", Bytes().text("a").hex({0xFF}), "a", 2},
};
INSTANTIATE_TEST_SUITE_P(Table, TerminatedText, testing::ValuesIn(kTerminated),
                         [](const auto& i) { return std::string(i.param.name); });

class FixedText : public testing::TestWithParam<TextCase> {};

TEST_P(FixedText, MatchesTable) {
  Reader r(GetParam().bytes.span());
  // A fixed field always takes all four bytes on success, and its text ends at the first NUL
  // inside them.
  auto got = r.fixed_text(4);
  ASSERT_EQ(got.has_value(), GetParam().text.has_value());
  if (got) {
    EXPECT_EQ(*got, *GetParam().text);
  }
  EXPECT_EQ(r.offset(), GetParam().consumed);
}

// Unlike terminated text, the bytes after a NUL inside the field are still checked, so 0xE9 there
// fails; a byte beyond the field is not looked at.
const TextCase kFixed[] = {
    {"Full", Bytes().raw("abcdX"), "abcd", 4},
    {"NulInside", Bytes().raw("ab").u8(0).raw("c"), "ab", 4},
    {"AllNul", Bytes().zeros(4), "", 4},
    {"TooShort", Bytes().raw("abc"), std::nullopt, 0},
    {"HighByteAfterNul", Bytes().raw("a").u8(0).hex({0xE9, 0x41}), std::nullopt, 0},
    {"HighByteAfterField", Bytes().raw("abcd").hex({0xE9}), "abcd", 4},
};
INSTANTIATE_TEST_SUITE_P(Table, FixedText, testing::ValuesIn(kFixed),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Reader, ListWithAFalseCountFailsBeforeReading) {
  Bytes bytes = Bytes().u16(1).u16(2).u16(3);
  Reader r(bytes.span());
  std::vector<std::uint16_t> list;
  // max / 2 + 1 elements of two bytes each come to max + 1 bytes, which wraps to zero in size_t;
  // the count itself must be refused, so a wrapped product cannot slip through.
  EXPECT_FALSE(r.read_list(list, std::numeric_limits<std::size_t>::max() / 2 + 1));
  EXPECT_FALSE(r.read_list(list, 4));
  EXPECT_TRUE(list.empty());
  // There is no capacity either: a refused count must not allocate.
  EXPECT_EQ(list.capacity(), 0u);
  EXPECT_EQ(r.offset(), 0u);
  ASSERT_TRUE(r.read_list(list, 3));
  EXPECT_EQ(list, (std::vector<std::uint16_t>{1, 2, 3}));
}

TEST(Reader, ListLongerThanOneReservationKeepsEveryElementInOrder) {
  // More elements than one bounded reservation holds, so the list is filled in
  // several slices; a stride or slice seam error shows as a wrong element.
  const std::size_t count = traceloom::sor::kMaxReserveBytes / sizeof(std::int32_t) * 2 + 3;
  // Distinct in every byte, negative and positive alike.
  const auto value = [](std::size_t i) { return static_cast<std::int32_t>(0xFFFF0000u - i * 65537u); };
  // Each value is written as four little-endian bytes, then a 0x7F marker shows whether the reader
  // stops exactly after the list.
  Bytes bytes;
  for (std::size_t i = 0; i < count; ++i) bytes.i32(value(i));
  bytes.u8(0x7F);
  Reader r(bytes.span(), 10);
  // The list starts non-empty to show that read_list appends after existing elements rather than
  // replacing them.
  std::vector<std::int32_t> list{42};
  ASSERT_TRUE(r.read_list(list, count));
  ASSERT_EQ(list.size(), count + 1);
  EXPECT_EQ(list[0], 42);
  for (std::size_t i = 0; i < count; ++i) {
    ASSERT_EQ(list[i + 1], value(i)) << "element " << i;
  }
  // Base offset 10 plus four bytes per element.
  EXPECT_EQ(r.offset(), 10 + count * sizeof(std::int32_t));
  EXPECT_EQ(*r.read<std::uint8_t>(), 0x7F);
}

TEST(Reader, ReservationIsBounded) {
  std::vector<std::int32_t> list;
  // A billion elements asks for far more than the cap, so at most kMaxReserveBytes is reserved,
  // while a small request is reserved in full.
  traceloom::sor::reserve_bounded(list, 1'000'000'000);
  EXPECT_LE(list.capacity() * sizeof(std::int32_t), traceloom::sor::kMaxReserveBytes);
  traceloom::sor::reserve_bounded(list, 10);
  EXPECT_GE(list.capacity(), 10u);
}

}  // namespace
