/*
 * Checks with_invalid_utf8_replaced and is_valid_utf8 against one table, where each case pairs an
 * input with the output expected after replacement. The validator must accept exactly the inputs
 * that come back unchanged, and every expected output must itself be valid.
 */
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace traceloom {
namespace {

struct MendCase {
  const char* name;
  std::string_view in;
  std::string_view out;  // `in` with each ill-formed part as U+FFFD
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MendCase& value, std::ostream* out) { *out << value.name; }

// A macro, so it joins the adjacent string literals in the table; it is undefined right after use.
#define FFFD "\xEF\xBF\xBD"

// Invalid leads, overlongs, surrogates and values past the highest code point give one U+FFFD per
// byte. A sequence cut short gives a single U+FFFD, and the byte that cut it is kept.
const MendCase kCases[] = {
    {"Empty", "", ""},
    {"Ascii", "/t/a.sor", "/t/a.sor"},
    {"TwoBytes", "/t/caf\xC3\xA9.sor", "/t/caf\xC3\xA9.sor"},
    {"FourBytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    {"HighestCodePoint", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    {"Latin1Letter", "/t/caf\xE9/a.sor", "/t/caf" FFFD "/a.sor"},
    {"StrayContinuation", "a\x80" "b", "a" FFFD "b"},
    {"InvalidLead", "\xC0\xAF", FFFD FFFD},
    {"OverlongThreeBytes", "\xE0\x80\xAF", FFFD FFFD FFFD},
    {"Surrogate", "\xED\xA0\x80", FFFD FFFD FFFD},
    {"BeyondHighestCodePoint", "\xF4\x90\x80\x80", FFFD FFFD FFFD FFFD},
    {"BrokenOffByAscii", "\xE2\x82" "a", FFFD "a"},
    {"BrokenOffByALead", "\xE2\x82\xC3\xA9", FFFD "\xC3\xA9"},
    {"CutAtTheEnd", "a\xF0\x9F\x98", "a" FFFD},
};

#undef FFFD

class Utf8Mend : public testing::TestWithParam<MendCase> {};

TEST_P(Utf8Mend, ReplacesEachIllFormedPart) {
  EXPECT_EQ(with_invalid_utf8_replaced(GetParam().in), GetParam().out);
  EXPECT_EQ(is_valid_utf8(GetParam().in), GetParam().in == GetParam().out);
  EXPECT_TRUE(is_valid_utf8(GetParam().out));
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Mend, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace traceloom
