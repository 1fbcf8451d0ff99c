/*
 * Checks parse_strict_json, which accepts a single JSON value with optional surrounding
 * whitespace. It refuses duplicate members at any depth, a byte order mark, trailing content
 * including NUL bytes, comments and trailing commas. It also refuses numbers beyond double range,
 * lone surrogates, raw control characters in strings and nesting deeper than 128 levels. Further
 * tests check that integer literals stay integers and that failures carry a readable message.
 */
#include "support/strict_json.h"

#include <gtest/gtest.h>

namespace traceloom {
namespace {

struct StrictCase {
  const char* name;
  std::string text;
  bool accepted;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const StrictCase& value, std::ostream* out) { *out << value.name; }

// Duplicates are judged per object, so the same key in sibling objects passes; 128 nested arrays
// pass and 129 fail, fixing the depth limit.
const StrictCase kCases[] = {
    {"Object", R"({"a": [1, 2.5, "x", true, null]})", true},
    {"SurroundingWhitespace", " \n\t{}\r\n ", true},
    {"SameKeyInSiblingObjects", R"([{"a": 1}, {"a": 2}])", true},
    {"DuplicateMember", R"({"a": 1, "a": 1})", false},
    {"DuplicateMemberNested", R"({"m": [{"tag": "x", "tag": "y"}]})", false},
    {"ByteOrderMark", "\xEF\xBB\xBF{}", false},
    {"TrailingValue", "{} {}", false},
    {"TrailingGarbage", "{}x", false},
    {"NulThenJunk", std::string(R"({"markers":[]})") + '\0' + "junk", false},
    {"NulAfterWhitespace", std::string("{} ") + '\0', false},
    {"NulInsideString", std::string("[\"a") + '\0' + "b\"]", false},
    {"Empty", "", false},
    {"Comment", "{} // note", false},
    {"TrailingComma", "[1, 2,]", false},
    {"NumberBeyondDouble", "[1e400]", false},
    {"LoneSurrogate", R"(["\ud800"])", false},
    {"ControlCharacterInString", "[\"a\nb\"]", false},
    {"NestedToTheLimit", std::string(128, '[') + std::string(128, ']'), true},
    {"NestedPastTheLimit", std::string(129, '[') + std::string(129, ']'), false},
};

class StrictJson : public ::testing::TestWithParam<StrictCase> {};

TEST_P(StrictJson, AcceptsOrRefuses) {
  EXPECT_EQ(parse_strict_json(GetParam().text).has_value(), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Table, StrictJson, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StrictJson, KeepsIntegerLiteralsApartFromFloats) {
  // 5 is stored unsigned, 5.0 and 5e0 as floats, -5 as a signed integer, and the uint64 maximum
  // keeps every digit.
  auto value = parse_strict_json(R"([5, 5.0, 5e0, -5, 18446744073709551615])");
  ASSERT_TRUE(value);
  EXPECT_TRUE((*value)[0].is_number_unsigned());
  EXPECT_TRUE((*value)[1].is_number_float());
  EXPECT_TRUE((*value)[2].is_number_float());
  EXPECT_TRUE((*value)[3].is_number_integer());
  EXPECT_EQ((*value)[4].get<std::uint64_t>(), 18446744073709551615u);
}

TEST(StrictJson, FailureSaysWhatWentWrong) {
  auto value = parse_strict_json(R"({"tag": 1, "tag": 2})");
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error().message(), "duplicate member \"tag\"");
}

TEST(StrictJson, NamesWhereANulByteStands) {
  // The NUL stands right after "{}", so the offset counts bytes from the start: 2.
  auto value = parse_strict_json(std::string("{}") + '\0' + " junk");
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error().message(), "unexpected NUL byte at offset 2");
}

}  // namespace
}  // namespace traceloom
