/*
 * Tests decode_base64 and encode_base64 over the standard alphabet with '=' padding. Decoding is
 * strict: padding must fill the last group of four. Anything outside the alphabet fails with a
 * message naming the first bad byte as a decimal value and its offset, including line breaks,
 * spaces, URL-safe symbols and bytes above 0x7F. A table drives the decoding cases, and encoding
 * is checked against fixed vectors and a round trip over every byte value.
 */
#include "support/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace traceloom {
namespace {

struct Base64Case {
  const char* name;
  std::string_view in;
  std::optional<std::string_view> out;  // decoded bytes, or absent on failure
  // The expected failure message, empty when decoding succeeds.
  std::string_view error;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Base64Case& value, std::ostream* out) { *out << value.name; }

// A final symbol with unused bits set is refused. In TQ== the one byte takes 8 of 12 bits: Q (16)
// has its low four bits clear, while R (17) leaves one set. In TWE= two bytes take 16 of 18 bits:
// E (4) clears the low two, while F (5) does not. A length that leaves one symbol over, as in
// TQ===, reports that remainder before any misplaced padding.
const Base64Case kCases[] = {
    {"Empty", "", "", ""},
    {"NoPadding", "TWFu", "Man", ""},
    {"OnePad", "TWE=", "Ma", ""},
    {"TwoPads", "TQ==", "M", ""},
    {"AllSymbols", "+/+/", "\xfb\xff\xbf", ""},
    {"StrippedPadding", "TWE", std::nullopt, "Invalid padding"},
    {"StrippedBothPads", "TWFuTQ", std::nullopt, "Invalid padding"},
    {"LoneSymbol", "TWFuT", std::nullopt, "Encoded text cannot have a 6-bit remainder."},
    {"LoneSymbolAfterPadding", "TQ===", std::nullopt, "Encoded text cannot have a 6-bit remainder."},
    {"TrailingNewlineNamed", "TWFu\n", std::nullopt, "Invalid byte 10, offset 4."},
    {"LineBreakInside", "TWFu\nTWE=", std::nullopt, "Invalid byte 10, offset 4."},
    {"LineBreakInShortText", "aGVs\nbG8=", std::nullopt, "Invalid byte 10, offset 4."},
    {"FirstOfTwoStrayBytes", "TW u\n", std::nullopt, "Invalid byte 32, offset 2."},
    {"LineBreakWholeQuads", "TWFu\nTWFuTWE", std::nullopt, "Invalid byte 10, offset 4."},
    {"DataUrlPrefix", "data:image/png;base64,TWFu", std::nullopt, "Invalid byte 58, offset 4."},
    {"UrlSafeSymbol", "TW-u", std::nullopt, "Invalid byte 45, offset 2."},
    {"Space", "TW u", std::nullopt, "Invalid byte 32, offset 2."},
    {"PadInFirstPlace", "=WFu", std::nullopt, "Invalid byte 61, offset 0."},
    {"PadInSecondPlace", "T===", std::nullopt, "Invalid byte 61, offset 1."},
    {"DataAfterPadding", "TQ==TWFu", std::nullopt, "Invalid byte 61, offset 2."},
    {"SymbolAfterOnePad", "TQ=u", std::nullopt, "Invalid byte 61, offset 2."},
    {"TooMuchPadding", "TQ====", std::nullopt, "Invalid byte 61, offset 2."},
    {"FourPads", "TWFu====", std::nullopt, "Invalid byte 61, offset 4."},
    {"LastSymbolBitsOneByte", "TR==", std::nullopt, "Invalid last symbol 82, offset 1."},
    {"LastSymbolBitsTwoBytes", "TWF=", std::nullopt, "Invalid last symbol 70, offset 2."},
    {"HighByte", "TW\xc3\xa9", std::nullopt, "Invalid byte 195, offset 2."},
};

class Base64Decode : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64Decode, MatchesTable) {
  auto got = decode_base64(GetParam().in);
  ASSERT_EQ(got.has_value(), GetParam().out.has_value()) << (got ? "" : got.error().message());
  if (got) {
    // The decoded bytes are compared as a string.
    const std::string text(reinterpret_cast<const char*>(got->data()), got->size());
    EXPECT_EQ(text, *GetParam().out);
  } else {
    EXPECT_EQ(got.error().message(), GetParam().error);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Base64Decode, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Base64Encode, MatchesTheStandardVectors) {
  const struct {
    const char* bytes;
    const char* text;
  } kVectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},           {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\x80", "//6A"},
  };
  for (const auto& v : kVectors) EXPECT_EQ(encode_base64(v.bytes), v.text) << v.bytes;
}

TEST(Base64Decode, EveryByteValueRoundTrips) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  for (std::size_t length = 0; length <= 6; ++length) {
    SCOPED_TRACE(length);
    // Up to six extra bytes go in front of all 256 values, giving lengths 256 to 262 (256 alone
    // leaves 1 modulo 3). Every remainder, and so every padding form, is encoded and decoded.
    const std::string input = bytes.substr(250 - length, length) + bytes;
    auto decoded = decode_base64(encode_base64(input));
    ASSERT_TRUE(decoded) << decoded.error().message();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(decoded->data()), decoded->size()), input);
  }
}

}  // namespace
}  // namespace traceloom
