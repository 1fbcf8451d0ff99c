/*
 * Checks the JSON text writers: append_double's number layout, to_json_text for whole values and
 * append_json_string for escaping. A table fixes the layout of chosen doubles. A randomized test
 * checks 100000 bit patterns: each text must read back to the same bits and use the same
 * significant digits as std::to_chars's shortest scientific form. Further tests fix key order,
 * null for non-finite numbers, string escaping and integer signedness.
 */
#include "support/json_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>
#include <random>

namespace traceloom {
namespace {

struct DoubleCase {
  const char* name;
  double value;
  const char* text;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DoubleCase& value, std::ostream* out) { *out << value.name; }

// Whole values keep ".0" and non-finite values become null. The table shows plain notation for
// 0.0001 and 1e15 and exponents for 1e-7 and 1e20, written without '+' or leading zeros.
const DoubleCase kDoubles[] = {
    {"Zero", 0.0, "0.0"},
    {"NegativeZero", -0.0, "-0.0"},
    {"WholeKeepsPoint", 125.0, "125.0"},
    {"WorkedExampleStep", 0.20421829564032698, "0.20421829564032698"},
    {"ShortestDigits", 0.1, "0.1"},
    {"Level", 19.996, "19.996"},
    {"Negative", -2.5, "-2.5"},
    {"SmallPlain", 0.0001, "0.0001"},
    {"SmallExponent", 1e-7, "1e-7"},
    {"LargestPlain", 1e15, "1000000000000000.0"},
    {"LargeExponent", 1e20, "1e20"},
    {"LargeWithDigits", 1.5e300, "1.5e300"},
    {"Subnormal", 5e-324, "5e-324"},
    {"NaN", std::numeric_limits<double>::quiet_NaN(), "null"},
    {"Infinity", std::numeric_limits<double>::infinity(), "null"},
    {"NegativeInfinity", -std::numeric_limits<double>::infinity(), "null"},
};

class DoubleLayout : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(DoubleLayout, MatchesTable) {
  std::string out;
  append_double(out, GetParam().value);
  EXPECT_EQ(out, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, DoubleLayout, ::testing::ValuesIn(kDoubles),
                         [](const auto& info) { return std::string(info.param.name); });

// The digits of a number's text without sign, point, exponent and the zeros at either end.
std::string significant_digits(std::string_view text) {
  // Dropping the exponent first keeps its digits out of the count, e.g. "1.5e300" gives "15".
  text = text.substr(0, text.find('e'));
  std::string digits;
  for (const char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  // Cutting zeros at both ends makes "1000000000000000.0" and "1e+15" both give "1".
  const std::size_t first = digits.find_first_not_of('0');
  // An all-zero text, such as 0.0 or -0.0, gives an empty string.
  if (first == std::string::npos) return "";
  return digits.substr(first, digits.find_last_not_of('0') - first + 1);
}

TEST(DoubleLayout, RandomDoublesReadBackExactlyWithTheShortestDigits) {
  // A fixed seed keeps the run reproducible.
  std::mt19937_64 generator(20240515);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t bits = generator();
    double value = 0;
    // Raw random bits reach subnormals, both signs and every exponent range; NaN and infinities
    // are skipped because they are written as null.
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    std::string out;
    append_double(out, value);
    double back = 0;
    const auto read = std::from_chars(out.data(), out.data() + out.size(), back);
    ASSERT_EQ(read.ec, std::errc()) << out;
    // Bits are compared rather than values, so -0.0 must come back as -0.0.
    ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << out;
    char shortest[40];
    // std::to_chars without a precision gives the shortest digits that read back exactly, the
    // reference for the digit check.
    const auto end = std::to_chars(shortest, shortest + sizeof shortest, value,
                                   std::chars_format::scientific).ptr;
    ASSERT_EQ(significant_digits(out),
              significant_digits(std::string_view(shortest, static_cast<std::size_t>(end - shortest))))
        << out;
  }
}

TEST(JsonText, ObjectKeysInByteOrderAndNonFiniteAsNull) {
  // Keys come out sorted by bytes: "B" before "a" and "b", and the non-ASCII key last; the NaN
  // member is written as null.
  nlohmann::json value = {{"b", 1}, {"a", std::nan("")}, {"B", {1.0, -2, "x"}}, {"\xc3\xa9", true}};
  EXPECT_EQ(to_json_text(value), R"({"B":[1.0,-2,"x"],"a":null,"b":1,"é":true})");
}

TEST(JsonText, StringsEscapedAsJsonRequiresWithUnicodeRaw) {
  std::string out;
  using namespace std::string_literals;
  // Quote, backslash, newline, tab and bytes below 0x20 are escaped, including NUL, which the s
  // suffix keeps in the string; DEL and non-ASCII bytes stay raw.
  append_json_string(out, "q\"b\\n\nt\tc\x01 \x7f é\0"s);
  EXPECT_EQ(out, "\"q\\\"b\\\\n\\nt\\tc\\u0001 \x7f é\\u0000\"");
}

TEST(JsonText, IntegersKeepTheirSignedness) {
  // Both ends of the 64-bit ranges print exactly, keeping their signedness.
  const nlohmann::json value = {std::numeric_limits<std::uint64_t>::max(),
                                std::numeric_limits<std::int64_t>::min(), nullptr};
  EXPECT_EQ(to_json_text(value), "[18446744073709551615,-9223372036854775808,null]");
}

}  // namespace
}  // namespace traceloom
