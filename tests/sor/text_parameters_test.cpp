/*
 * Checks the decoders of two text-heavy blocks. general_parameters_block mixes fixed two-byte
 * texts, NUL-terminated texts and little-endian integers in a set order, and
 * supplier_parameters_block reads seven NUL-terminated texts. Both accept their block name as an
 * optional NUL-terminated prefix and ignore bytes after the last field. Any byte above 0x7F in a
 * text is refused, so UTF-8 input fails.
 */
#include <gtest/gtest.h>

#include "sor/block_decoders.h"
#include "tests/helpers/sor_builder.h"

namespace {

using traceloom::sor::general_parameters_block;
using traceloom::sor::supplier_parameters_block;
using traceloom::testing::Bytes;
using traceloom::testing::general_parameters_content;
using traceloom::testing::prefixed;
using traceloom::testing::reader;
using traceloom::testing::supplier_parameters_content;

TEST(GeneralParameters, MinimalContentWithAndWithoutPrefix) {
  // 23 bytes: two for the language code, one NUL for each of the seven empty texts, two each for
  // fiber type, wavelength and the data flag, and four each for the two offsets (2 + 7 + 2 + 2 + 2
  // + 8).
  ASSERT_EQ(general_parameters_content().size(), 23u);
  for (const Bytes& block : {general_parameters_content(), prefixed("GenParams", general_parameters_content())}) {
    auto got = general_parameters_block(reader(block));
    ASSERT_TRUE(got) << got.error().detail();
    EXPECT_EQ(got->language_code, "EN");
    EXPECT_EQ(got->cable_id, "");
    EXPECT_EQ(got->fiber_id, "");
    EXPECT_EQ(got->fiber_type, 652);
    EXPECT_EQ(got->nominal_wavelength, 1550);
    EXPECT_EQ(got->originating_location, "");
    EXPECT_EQ(got->terminating_location, "");
    EXPECT_EQ(got->cable_code, "");
    EXPECT_EQ(got->current_data_flag, "BC");
    EXPECT_EQ(got->user_offset, -1);
    EXPECT_EQ(got->user_offset_distance, 7);
    EXPECT_EQ(got->operator_, "");
    EXPECT_EQ(got->comment, "");
  }
}

TEST(GeneralParameters, TextsFollowOneAnother) {
  // The field order is language code, cable id, fiber id, fiber type, wavelength, two locations,
  // cable code, data flag, two i32 offsets, operator and comment; raw() gives the two fixed fields
  // no NUL.
  Bytes block = Bytes().raw("DE").text("Cable 7").text("F-12").i16(652).i16(1310).text("Exchange A")
                    .text("Street cabinet").text("C").raw("CC").i32(5).i32(6).text("J. Doe").text("")
                    .raw("after the last text");
  // The trailing raw text is ignored, since decoding stops after the comment.
  auto got = general_parameters_block(reader(block));
  ASSERT_TRUE(got) << got.error().detail();
  EXPECT_EQ(got->language_code, "DE");
  EXPECT_EQ(got->cable_id, "Cable 7");
  EXPECT_EQ(got->fiber_id, "F-12");
  EXPECT_EQ(got->nominal_wavelength, 1310);
  EXPECT_EQ(got->originating_location, "Exchange A");
  EXPECT_EQ(got->terminating_location, "Street cabinet");
  EXPECT_EQ(got->cable_code, "C");
  EXPECT_EQ(got->current_data_flag, "CC");
  EXPECT_EQ(got->user_offset, 5);
  EXPECT_EQ(got->operator_, "J. Doe");
  EXPECT_EQ(got->comment, "");  // the operator's second NUL
}

struct LanguageCase {
  const char* name;
  int first;
  int second;
  std::optional<std::string> text;
};

class LanguageCode : public testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageCode, FollowsFixedTextRules) {
  // Overwrites just the two language bytes of the minimal block.
  Bytes block = general_parameters_content().set(0, GetParam().first).set(1, GetParam().second);
  auto got = general_parameters_block(reader(block));
  ASSERT_EQ(got.has_value(), GetParam().text.has_value());
  if (got) {
    EXPECT_EQ(got->language_code, *GetParam().text);
  }
}

// Two NULs give an empty code, and 0xC9 in the second byte fails the whole block.
const LanguageCase kLanguageCases[] = {
    {"Letters", 'E', 'N', "EN"},
    {"TwoNuls", 0, 0, ""},
    {"HighByte", 'E', 0xC9, std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Table, LanguageCode, testing::ValuesIn(kLanguageCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(GeneralParameters, Failures) {
  EXPECT_FALSE(general_parameters_block(reader(general_parameters_content().chop(1))))
      << "comment without its NUL";
  // One byte is too few for the two-byte language code.
  EXPECT_FALSE(general_parameters_block(reader(Bytes().raw("E"))));
  EXPECT_FALSE(general_parameters_block(reader(Bytes().raw("EN").text("").text("").i16(1).u8(0))))
      << "cut inside nominal_wavelength";
  // The two bytes of é in the cable id are above 0x7F, so the otherwise complete block is refused.
  Bytes high = Bytes().raw("EN").text("Caf\xC3\xA9").text("").i16(652).i16(1550).text("").text("").text("")
                   .raw("BC").i32(0).i32(0).text("").text("");
  EXPECT_FALSE(general_parameters_block(reader(high))) << "UTF-8 in cable_id";
}

TEST(SupplierParameters, SevenTextsInOrder) {
  // The seven texts are read in a fixed order, with the prefix present or not.
  for (const Bytes& block : {supplier_parameters_content(), prefixed("SupParams", supplier_parameters_content())}) {
    auto got = supplier_parameters_block(reader(block));
    ASSERT_TRUE(got) << got.error().detail();
    EXPECT_EQ(got->supplier_name, "one");
    EXPECT_EQ(got->otdr_mainframe_id, "two");
    EXPECT_EQ(got->otdr_mainframe_sn, "three");
    EXPECT_EQ(got->optical_module_id, "four");
    EXPECT_EQ(got->optical_module_sn, "five");
    EXPECT_EQ(got->software_revision, "six");
    EXPECT_EQ(got->other, "seven");
  }
}

TEST(SupplierParameters, SevenNulsAreTheMinimum) {
  // Seven NULs make seven empty texts; with only six, the last text has no NUL and the block
  // fails.
  auto got = supplier_parameters_block(reader(Bytes().zeros(7)));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->other, "");
  EXPECT_FALSE(supplier_parameters_block(reader(Bytes().zeros(6))));
}

TEST(SupplierParameters, OtherWithoutItsNulFails) {
  // Chopping the last byte removes the NUL that ends other.
  EXPECT_FALSE(supplier_parameters_block(reader(supplier_parameters_content().chop(1))));
}

TEST(SupplierParameters, ShortBlockIsNotMistakenForItsPrefix) {
  // Exactly "SupParams" without the NUL: too short for the prefix, read as texts.
  EXPECT_FALSE(supplier_parameters_block(reader(Bytes().raw("SupParams"))));
  // The prefix and nothing else: no texts follow.
  EXPECT_FALSE(supplier_parameters_block(reader(Bytes().text("SupParams"))));
}

}  // namespace
