#include <gtest/gtest.h>

#include "sor/block_decoders.h"
#include "tests/helpers/sor_builder.h"

namespace {

using traceloom::sor::data_points_at_scale_factor;
using traceloom::sor::data_points_block;
using traceloom::testing::Bytes;
using traceloom::testing::data_points_content;
using traceloom::testing::prefixed;
using traceloom::testing::reader;

TEST(DataPoints, NoGroups) {
  auto got = data_points_block(reader(data_points_content(0, {})));
  ASSERT_TRUE(got) << got.error().detail();
  EXPECT_EQ(got->total_number_scale_factors_used, 0);
  EXPECT_TRUE(got->scale_factors.empty());
}

TEST(DataPoints, GroupWithoutSamples) {
  auto got = data_points_block(reader(prefixed("DataPts", data_points_content(0, {{1000, {}}}))));
  ASSERT_TRUE(got) << got.error().detail();
  ASSERT_EQ(got->scale_factors.size(), 1u);
  EXPECT_EQ(got->scale_factors[0].n_points, 0);
  EXPECT_TRUE(got->scale_factors[0].data.empty());
}

TEST(DataPoints, StatedTotalIsKeptNotReconciled) {
  auto got = data_points_block(reader(data_points_content(5000, {{1000, std::vector<std::uint16_t>(4000, 7)}})));
  ASSERT_TRUE(got) << got.error().detail();
  EXPECT_EQ(got->number_of_data_points, 5000);
  EXPECT_EQ(got->scale_factors.at(0).data.size(), 4000u);
}

TEST(DataPoints, GroupsFollowOneAnother) {
  auto got = data_points_block(reader(data_points_content(5, {{1000, {1, 2}}, {-1, {3, 4, 5}}})));
  ASSERT_TRUE(got) << got.error().detail();
  ASSERT_EQ(got->scale_factors.size(), 2u);
  EXPECT_EQ(got->scale_factors[0].n_points, 2);
  EXPECT_EQ(got->scale_factors[0].scale_factor, 1000);
  EXPECT_EQ(got->scale_factors[0].data, (std::vector<std::uint16_t>{1, 2}));
  EXPECT_EQ(got->scale_factors[1].n_points, 3);
  EXPECT_EQ(got->scale_factors[1].scale_factor, -1);
  EXPECT_EQ(got->scale_factors[1].data, (std::vector<std::uint16_t>{3, 4, 5}));
}

TEST(DataPoints, SamplesAreUnsigned) {
  auto got = data_points_block(reader(data_points_content(2, {{1000, {0x0000, 0xFFFF, 0x8000}}})));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->scale_factors[0].data, (std::vector<std::uint16_t>{0, 65535, 32768}));
}

TEST(DataPoints, SamplesBeyondOneReservationSliceKeepTheirOrder) {
  std::vector<std::uint16_t> samples(70000);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint16_t>(i * 7);
  auto got = data_points_block(reader(data_points_content(70000, {{1000, samples}})));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->scale_factors[0].data, samples);
}

TEST(DataPoints, SubDecoderLeavesTheRestAfterItsGroup) {
  Bytes bytes = data_points_content(0, {{1000, {1, 2}}, {900, {3}}});
  traceloom::sor::Reader rest = reader(bytes);
  ASSERT_TRUE(rest.skip(6));
  auto first = data_points_at_scale_factor(rest);
  ASSERT_TRUE(first);
  EXPECT_EQ(rest.offset(), 6u + 10u);
  auto second = data_points_at_scale_factor(rest);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->scale_factor, 900);
  EXPECT_EQ(rest.remaining(), 0u);
}

TEST(DataPoints, HoldsUpToTheSampleLimit) {
  const std::vector<std::uint16_t> half(traceloom::sor::kMaxSamples / 2, 7);
  auto got = data_points_block(reader(data_points_content(0, {{1000, half}, {900, half}})));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->scale_factors[1].data.size(), half.size());
}

struct BrokenCase {
  const char* name;
  Bytes block;
};

class BrokenDataPoints : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenDataPoints, Fails) {
  auto got = data_points_block(reader(GetParam().block));
  EXPECT_FALSE(got);
  if (!got) {
    EXPECT_EQ(got.error().message(), traceloom::sor::kUnparsable);
  }
}

const BrokenCase kBroken[] = {
    {"Empty", Bytes()},
    {"CutInHeader", Bytes().i32(1).u8(1)},
    {"CutInGroupHeader", Bytes().i32(1).i16(1).i32(1).u8(0xE8)},
    {"CutInLastSample", data_points_content(2, {{1000, {1, 2}}}).chop(1)},
    {"MissingSecondGroup", data_points_content(2, {{1000, {1, 2}}}).set(4, 2)},
    {"NegativeSampleCount", Bytes().i32(1).i16(1).hex({0xFF, 0xFF, 0xFF, 0xFF}).i16(1000).zeros(64)},
    {"HugeSampleCount", Bytes().i32(1).i16(1).i32(0x7FFFFFFF).i16(1000).zeros(64)},
    {"NegativeGroupCount", Bytes().i32(1).hex({0xFF, 0xFF}).zeros(64)},
    {"GroupPastTheSampleLimit",
     data_points_content(0, {{1000, std::vector<std::uint16_t>(traceloom::sor::kMaxSamples + 1)}})},
    {"GroupsTogetherPastTheSampleLimit",
     data_points_content(0, {{1000, std::vector<std::uint16_t>(traceloom::sor::kMaxSamples)}, {900, {1}}})},
};
INSTANTIATE_TEST_SUITE_P(Table, BrokenDataPoints, testing::ValuesIn(kBroken),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
