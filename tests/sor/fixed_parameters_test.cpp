#include <gtest/gtest.h>

#include "sor/block_decoders.h"
#include "tests/helpers/sor_builder.h"

namespace {

using traceloom::sor::fixed_parameters_block;
using traceloom::testing::Bytes;
using traceloom::testing::fixed_parameters_content;
using traceloom::testing::prefixed;
using traceloom::testing::reader;

TEST(FixedParameters, ReadsEveryFieldAtItsOffset) {
  auto got = fixed_parameters_block(reader(fixed_parameters_content()));
  ASSERT_TRUE(got) << got.error().detail();
  const auto& p = *got;
  EXPECT_EQ(p.date_time_stamp, 1501847644u);
  EXPECT_EQ(p.units_of_distance, "km");
  EXPECT_EQ(p.actual_wavelength, 13100);
  EXPECT_EQ(p.acquisition_offset, -367);
  EXPECT_EQ(p.acquisition_offset_distance, 11);
  EXPECT_EQ(p.total_n_pulse_widths_used, 0);
  EXPECT_TRUE(p.pulse_widths_used.empty());
  EXPECT_TRUE(p.data_spacing.empty());
  EXPECT_TRUE(p.n_data_points_for_pulse_widths_used.empty());
  EXPECT_EQ(p.group_index, 146800);
  EXPECT_EQ(p.backscatter_coefficient, 810);
  EXPECT_EQ(p.number_of_averages, 34080);
  EXPECT_EQ(p.averaging_time, 30);
  EXPECT_EQ(p.acquisition_range, 1221688);
  EXPECT_EQ(p.acquisition_range_distance, 12);
  EXPECT_EQ(p.front_panel_offset, 13);
  EXPECT_EQ(p.noise_floor_level, 45830);
  EXPECT_EQ(p.noise_floor_scale_factor, 1000);
  EXPECT_EQ(p.power_offset_first_point, 14);
  EXPECT_EQ(p.loss_threshold, 20);
  EXPECT_EQ(p.reflectance_threshold, 65535);
  EXPECT_EQ(p.end_of_fibre_threshold, 5000);
  EXPECT_EQ(p.trace_type, "ST");
  EXPECT_EQ(p.window_coordinate_1, 21);
  EXPECT_EQ(p.window_coordinate_2, 22);
  EXPECT_EQ(p.window_coordinate_3, 23);
  EXPECT_EQ(p.window_coordinate_4, 24);
}

TEST(FixedParameters, PrefixIsOptional) {
  ASSERT_EQ(fixed_parameters_content().size(), 72u);
  auto bare = fixed_parameters_block(reader(fixed_parameters_content()));
  auto named = fixed_parameters_block(reader(prefixed("FxdParams", fixed_parameters_content())));
  ASSERT_TRUE(bare);
  ASSERT_TRUE(named);
  EXPECT_EQ(named->date_time_stamp, bare->date_time_stamp);
  EXPECT_EQ(named->window_coordinate_4, bare->window_coordinate_4);
}

TEST(FixedParameters, ListsFollowOneAnotherNotInterleaved) {
  Bytes block = fixed_parameters_content({{10, 20000, 16000}, {30, 40000, 8000}});
  ASSERT_EQ(block.size(), 92u);
  auto got = fixed_parameters_block(reader(block));
  ASSERT_TRUE(got) << got.error().detail();
  EXPECT_EQ(got->total_n_pulse_widths_used, 2);
  EXPECT_EQ(got->pulse_widths_used, (std::vector<std::int16_t>{10, 30}));
  EXPECT_EQ(got->data_spacing, (std::vector<std::int32_t>{20000, 40000}));
  EXPECT_EQ(got->n_data_points_for_pulse_widths_used, (std::vector<std::int32_t>{16000, 8000}));
  EXPECT_EQ(got->group_index, 146800);  // read at offset 38
  EXPECT_EQ(got->window_coordinate_4, 24);
}

TEST(FixedParameters, EachTruncationFails) {
  for (std::size_t pulses : {0u, 2u}) {
    Bytes full = fixed_parameters_content(std::vector<traceloom::testing::PulseWidth>(pulses, {10, 20000, 16000}));
    // Every cut, from one byte short down to an empty block, stops inside some field.
    for (std::size_t cut = 1; cut <= full.size(); ++cut) {
      SCOPED_TRACE(testing::Message() << pulses << " pulse widths, " << cut << " bytes short");
      Bytes block = full;
      EXPECT_FALSE(fixed_parameters_block(reader(block.chop(cut))));
    }
  }
}

TEST(FixedParameters, BytesAfterLastFieldAreIgnored) {
  EXPECT_TRUE(fixed_parameters_block(reader(fixed_parameters_content().hex({0xE9, 0xFF}))));
}

TEST(FixedParameters, NegativePulseWidthCountFails) {
  // N = -1 would read as 65535 pulse widths; a block this big could hold them.
  Bytes block = fixed_parameters_content().set(16, 0xFF).set(17, 0xFF).zeros(65535 * 10);
  EXPECT_FALSE(fixed_parameters_block(reader(block)));
}

TEST(FixedParameters, PulseWidthCountBeyondTheBlockFails) {
  EXPECT_FALSE(fixed_parameters_block(reader(fixed_parameters_content().set(16, 0x01))));
  EXPECT_FALSE(fixed_parameters_block(reader(fixed_parameters_content().set(17, 0x7F))));
}

struct UnitsCase {
  const char* name;
  std::vector<int> stored;
  std::optional<std::string> text;  // nullopt: the block fails
};

class UnitsOfDistance : public testing::TestWithParam<UnitsCase> {};

TEST_P(UnitsOfDistance, FollowsFixedTextRules) {
  Bytes block = fixed_parameters_content();
  block.set(4, GetParam().stored[0]).set(5, GetParam().stored[1]);
  auto got = fixed_parameters_block(reader(block));
  ASSERT_EQ(got.has_value(), GetParam().text.has_value());
  if (got) {
    EXPECT_EQ(got->units_of_distance, *GetParam().text);
  }
}

const UnitsCase kUnitsCases[] = {
    {"TwoLetters", {'k', 'm'}, "km"},
    {"LetterThenNul", {'k', 0}, "k"},
    {"NulThenLetter", {0, 'k'}, ""},
    {"TwoNuls", {0, 0}, ""},
    {"HighByteFirst", {0xE9, 'm'}, std::nullopt},
    {"HighByteHiddenBehindNul", {0, 0x80}, std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Table, UnitsOfDistance, testing::ValuesIn(kUnitsCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(FixedParameters, SignednessOfNumbers) {
  Bytes block = fixed_parameters_content();
  block.set(6, 0x00).set(7, 0x80);     // actual_wavelength
  block.set(28, 0xFF).set(29, 0xFF);   // averaging_time, unsigned
  block.set(0, 0xFF).set(1, 0xFF).set(2, 0xFF).set(3, 0xFF);  // date_time_stamp, unsigned
  auto got = fixed_parameters_block(reader(block));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->actual_wavelength, -32768);
  EXPECT_EQ(got->averaging_time, 65535);
  EXPECT_EQ(got->date_time_stamp, 4294967295u);
}

}  // namespace
