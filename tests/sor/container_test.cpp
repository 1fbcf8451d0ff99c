// The map block, the block directory, the walk over the blocks and the
// blocks that the container decodes itself (checksum, vendor, link parameters).
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "sor/block_decoders.h"
#include "tests/helpers/sor_builder.h"

namespace {

using traceloom::sor::kUnparsable;
using traceloom::sor::SORFile;
using traceloom::testing::Bytes;
using traceloom::testing::parse;
using traceloom::testing::SorBuilder;

// "Map", NUL, revision 200, the given size and block count 1.
Bytes map_header(std::int32_t size) { return Bytes().text("Map").u16(200).i32(size).i16(1); }

void expect_empty_record(const SORFile& file) {
  EXPECT_TRUE(file.map.block_info.empty());
  EXPECT_FALSE(file.general_parameters);
  EXPECT_FALSE(file.supplier_parameters);
  EXPECT_FALSE(file.fixed_parameters);
  EXPECT_FALSE(file.key_events);
  EXPECT_FALSE(file.link_parameters);
  EXPECT_FALSE(file.data_points);
  EXPECT_TRUE(file.proprietary_blocks.empty());
  EXPECT_FALSE(file.checksum);
}

struct FileCase {
  const char* name;
  std::function<Bytes()> file;
  bool decodes;
};

class WholeFile : public testing::TestWithParam<FileCase> {};

TEST_P(WholeFile, DecodesOrFailsAsAWhole) {
  auto got = parse(GetParam().file());
  ASSERT_EQ(got.has_value(), GetParam().decodes) << (got ? "" : got.error().detail());
  if (!got) {
    EXPECT_EQ(got.error().message(), kUnparsable);
  }
}

const FileCase kSignatureAndMap[] = {
    {"Empty", [] { return Bytes(); }, false},
    {"ThreeBytes", [] { return Bytes().raw("Map"); }, false},
    {"NoNulAfterMap", [] { return Bytes().raw("Maps").u16(200).i32(12).i16(1); }, false},
    {"LowerCaseName", [] { return Bytes().text("map").u16(200).i32(12).i16(1); }, false},
    {"RevisionOneStart", [] { return Bytes().u16(100).i32(12).i16(1).text("GenParams"); }, false},
    {"EndsInsideHeader", [] { return Bytes().text("Map").u16(200).i32(12); }, false},
    {"HeaderOnly", [] { return map_header(12); }, true},
    {"NegativeMapSize", [] { return map_header(-1); }, false},
    {"MapSizeBeyondFile", [] { return map_header(13); }, false},
    {"MapSizeBelowHeaderWithBytesAfter", [] { return map_header(5).raw("garbage"); }, true},
    {"UnexpectedRevisionAndCount", [] { return Bytes().text("Map").u16(7).i32(12).i16(-3); }, true},
};
INSTANTIATE_TEST_SUITE_P(SignatureAndMap, WholeFile, testing::ValuesIn(kSignatureAndMap),
                         [](const auto& i) { return std::string(i.param.name); });

// A one-entry directory followed by `after` as data bytes.
Bytes with_directory(const Bytes& directory, const Bytes& after = {}) {
  return Bytes().text("Map").u16(200).i32(static_cast<std::int32_t>(12 + directory.size())).i16(2)
      .append(directory).append(after);
}

const FileCase kDirectory[] = {
    {"IdentifierNulOutsideDirectory",
     [] { return with_directory(Bytes().raw("Vendor"), Bytes().hex({0, 0xC8, 0, 0, 0, 0, 0})); }, false},
    {"EntryCutInRevision", [] { return with_directory(Bytes().text("Vendor").u8(0xC8)); }, false},
    {"EntryCutInSize", [] { return with_directory(Bytes().text("Vendor").u16(200).hex({1, 0, 0})); }, false},
    {"IdentifierNotAscii", [] { return with_directory(Bytes().raw("Caf").hex({0xE9}).text("").u16(200).i32(0)); },
     false},
    {"NegativeBlockSize", [] { return SorBuilder().block("Vendor", Bytes().text("Vendor"), -1).build(); }, false},
    {"SizesFillFileExactly", [] { return SorBuilder().block("Vendor", Bytes().text("V")).build(); }, true},
    {"SizesOneBytePastFile", [] { return SorBuilder().block("Vendor", Bytes().text("V"), 3).build(); }, false},
    {"SurplusAfterLastBlock", [] { return SorBuilder().block("Vendor", Bytes().text("V")).trailing(Bytes().raw("\xE9?")).build(); },
     true},
    {"TwoMaximalSizes",
     [] {
       constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
       return SorBuilder().block("A", {}, kMax).block("B", {}, kMax).build();
     },
     false},
    // In 32 bits these sizes would add up to exactly 0.
    {"SizesThatWrapIn32Bits",
     [] {
       constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
       return SorBuilder().block("A", {}, kMax).block("B", {}, kMax).block("C", {}, 2).build();
     },
     false},
};
INSTANTIATE_TEST_SUITE_P(Directory, WholeFile, testing::ValuesIn(kDirectory),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(MapBlock, HeaderOnlyGivesAnEmptyRecord) {
  auto got = parse(map_header(12));
  ASSERT_TRUE(got) << got.error().detail();
  EXPECT_EQ(got->map.revision_number, 200);
  EXPECT_EQ(got->map.block_size, 12);
  EXPECT_EQ(got->map.block_count, 1);
  expect_empty_record(*got);
}

TEST(MapBlock, SizeBelowTwelveMeansNoDirectory) {
  for (std::int32_t size : {0, 1, 11}) {
    SCOPED_TRACE(size);
    // The bytes after the header look like a directory entry but are not one.
    auto got = parse(map_header(size).text("FxdParams").u16(200).i32(0));
    ASSERT_TRUE(got) << got.error().detail();
    expect_empty_record(*got);
    auto layout = traceloom::sor::map_block(map_header(size).span());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->data_start, 12u);
  }
}

TEST(MapBlock, DirectoryEntriesKeepTheirFieldsInOrder) {
  Bytes file = with_directory(Bytes().text("Alpha").u16(201).i32(2).text("Beta").u16(65535).i32(0),
                              Bytes().text("a"));
  auto got = traceloom::sor::map_block(file.span());
  ASSERT_TRUE(got) << got.error().detail();
  ASSERT_EQ(got->map.block_info.size(), 2u);
  EXPECT_EQ(got->map.block_info[0].identifier, "Alpha");
  EXPECT_EQ(got->map.block_info[0].revision_number, 201);
  EXPECT_EQ(got->map.block_info[0].size, 2);
  EXPECT_EQ(got->map.block_info[1].identifier, "Beta");
  EXPECT_EQ(got->map.block_info[1].revision_number, 65535);
  EXPECT_EQ(got->data_start, 12u + 23u);
}

TEST(MapBlock, TrailingZeroBytesArePadding) {
  auto got = parse(SorBuilder().block("Vendor", Bytes().text("V")).directory_padding(9).build());
  ASSERT_TRUE(got) << got.error().detail();
  ASSERT_EQ(got->map.block_info.size(), 1u);
  EXPECT_EQ(got->proprietary_blocks.size(), 1u);
}

TEST(MapBlock, ZeroBytesBeforeANonZeroByteFormAnEntry) {
  // After one entry: an empty identifier, revision 0 and size 1, then one data byte.
  Bytes directory = Bytes().text("V").u16(200).i32(2).hex({0, 0, 0, 1, 0, 0, 0});
  auto got = parse(with_directory(directory, Bytes().text("V").u8(0)));
  ASSERT_TRUE(got) << got.error().detail();
  ASSERT_EQ(got->map.block_info.size(), 2u);
  EXPECT_EQ(got->map.block_info[1].identifier, "");
  EXPECT_EQ(got->map.block_info[1].revision_number, 0);
  EXPECT_EQ(got->map.block_info[1].size, 1);
  ASSERT_EQ(got->proprietary_blocks.size(), 2u);
  EXPECT_EQ(got->proprietary_blocks[1].header, "");
}

TEST(MapBlock, DataBlocksStartAfterTheDeclaredDirectoryNotItsEntries) {
  // The map size claims 10 directory bytes; the entry takes 8 and two zero bytes pad it.
  Bytes file = with_directory(Bytes().text("V").u16(200).i32(3).zeros(2), Bytes().text("ab"));
  auto got = parse(file);
  ASSERT_TRUE(got) << got.error().detail();
  ASSERT_EQ(got->proprietary_blocks.size(), 1u);
  EXPECT_EQ(got->proprietary_blocks[0].header, "ab");
}

TEST(BlockWalk, BlocksFollowOneAnotherInDirectoryOrder) {
  auto got = parse(SorBuilder()
                       .block("First", Bytes().text("one").hex({1, 2}))
                       .block("Second", Bytes().text("two"))
                       .block("Third", Bytes().text("three").hex({3}))
                       .build());
  ASSERT_TRUE(got) << got.error().detail();
  ASSERT_EQ(got->proprietary_blocks.size(), 3u);
  EXPECT_EQ(got->proprietary_blocks[0].header, "one");
  EXPECT_EQ(got->proprietary_blocks[0].data, (std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ(got->proprietary_blocks[1].header, "two");
  EXPECT_TRUE(got->proprietary_blocks[1].data.empty());
  EXPECT_EQ(got->proprietary_blocks[2].header, "three");
  EXPECT_EQ(got->proprietary_blocks[2].data, (std::vector<std::uint8_t>{3}));
}

TEST(BlockWalk, NamesAreMatchedWholeAndByCase) {
  for (const char* name : {"Fxdparams", "FxdParams2", "FxdParam", "fxdparams"}) {
    SCOPED_TRACE(name);
    auto got = parse(SorBuilder().block(name, Bytes().text("Vendor text").append(traceloom::testing::fixed_parameters_content())).build());
    ASSERT_TRUE(got) << got.error().detail();
    EXPECT_FALSE(got->fixed_parameters);
    ASSERT_EQ(got->proprietary_blocks.size(), 1u);
    EXPECT_EQ(got->proprietary_blocks[0].header, "Vendor text");
  }
}

TEST(BlockWalk, VendorHeaderIsReadFromTheBlockNotTheDirectory) {
  auto got = parse(SorBuilder().block("Listed", Bytes().text("Stored").raw("xyz")).build());
  ASSERT_TRUE(got) << got.error().detail();
  EXPECT_EQ(got->proprietary_blocks[0].header, "Stored");
  EXPECT_EQ(got->proprietary_blocks[0].data, (std::vector<std::uint8_t>{'x', 'y', 'z'}));
}

TEST(BlockWalk, LaterDuplicateReplacesEarlier) {
  using traceloom::testing::data_points_content;
  auto got = parse(SorBuilder()
                       .block("DataPts", data_points_content(1, {{1000, {7}}}))
                       .block("DataPts", data_points_content(2, {{500, {8, 9}}}))
                       .build());
  ASSERT_TRUE(got) << got.error().detail();
  EXPECT_EQ(got->data_points->number_of_data_points, 2);
  EXPECT_EQ(got->data_points->scale_factors.at(0).data, (std::vector<std::uint16_t>{8, 9}));
}

TEST(BlockWalk, MalformedEarlierDuplicateStillFails) {
  using traceloom::testing::data_points_content;
  auto got = parse(SorBuilder()
                       .block("DataPts", data_points_content(1, {{1000, {7}}}).chop(1))
                       .block("DataPts", data_points_content(2, {{500, {8, 9}}}))
                       .build());
  EXPECT_FALSE(got);
}

TEST(BlockWalk, LinkParametersAreSteppedOverUnread) {
  auto got = parse(SorBuilder()
                       .block("LnkParams", Bytes().hex({0xE9, 0xFF, 0x80}))
                       .block("Vendor", Bytes().text("after"))
                       .build());
  ASSERT_TRUE(got) << got.error().detail();
  EXPECT_FALSE(got->link_parameters);
  ASSERT_EQ(got->proprietary_blocks.size(), 1u);
  EXPECT_EQ(got->proprietary_blocks[0].header, "after");
}

TEST(BlockWalk, EmptyBlocks) {
  EXPECT_TRUE(parse(SorBuilder().block("LnkParams", {}).build()));
  EXPECT_FALSE(parse(SorBuilder().block("Vendor", {}).build()));
  EXPECT_FALSE(parse(SorBuilder().block("GenParams", {}).build()));
  EXPECT_FALSE(parse(SorBuilder().block("Cksum", {}).build()));
}

TEST(BlockWalk, DecoderSeesOnlyItsOwnBlock) {
  // The comment's NUL would be the next block's first byte.
  Bytes general = traceloom::testing::general_parameters_content().chop(1).raw("no end");
  auto got = parse(SorBuilder().block("GenParams", general).block("Vendor", Bytes().text("")).build());
  EXPECT_FALSE(got);
}

TEST(BlockWalk, FailureNamesTheAbsoluteOffset) {
  SorBuilder builder;
  builder.block("Vendor", Bytes().text("V")).block("FxdParams", traceloom::testing::fixed_parameters_content().set(4, 0xE9));
  Bytes file = builder.build();
  const std::size_t fixed_start = 12 + builder.directory().size() + 2;
  auto got = parse(file);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message(), kUnparsable);
  EXPECT_EQ(got.error().offset(), fixed_start + 4);
  EXPECT_NE(got.error().detail().find("units_of_distance"), std::string::npos) << got.error().detail();
}

struct ChecksumCase {
  const char* name;
  Bytes block;
  std::optional<std::int16_t> checksum;  // nullopt: the file fails
};

class Checksum : public testing::TestWithParam<ChecksumCase> {};

TEST_P(Checksum, MatchesTable) {
  auto got = parse(SorBuilder().block("Cksum", GetParam().block).build());
  ASSERT_EQ(got.has_value(), GetParam().checksum.has_value());
  if (got) {
    ASSERT_TRUE(got->checksum);
    EXPECT_EQ(got->checksum->checksum, *GetParam().checksum);
  }
}

const ChecksumCase kChecksumCases[] = {
    {"WithPrefix", Bytes().text("Cksum").hex({0x34, 0x12}), 4660},
    {"WithoutPrefix", Bytes().hex({0xFF, 0xFF}), -1},
    {"ExtraBytesIgnored", Bytes().text("Cksum").hex({0x01, 0x00, 0xE9, 0xE9}), 1},
    {"PrefixOnly", Bytes().text("Cksum"), std::nullopt},
    {"OneByte", Bytes().hex({0x12}), std::nullopt},
    {"PrefixAndOneByte", Bytes().text("Cksum").hex({0x12}), std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Table, Checksum, testing::ValuesIn(kChecksumCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Checksum, IsStoredNotVerified) {
  Bytes file = SorBuilder().block("Vendor", Bytes().text("V")).block("Cksum", Bytes().text("Cksum").hex({0, 0})).build();
  file.set(file.size() - 10, 'W');  // the vendor block's first byte
  auto got = parse(file);
  ASSERT_TRUE(got) << got.error().detail();
  EXPECT_EQ(got->proprietary_blocks[0].header, "W");
  EXPECT_EQ(got->checksum->checksum, 0);
}

// One byte outside 7-bit ASCII in different places of an otherwise valid file.
const FileCase kHighByte[] = {
    {"InDirectoryIdentifier",
     [] { return SorBuilder().block("Vend\xE9r", Bytes().text("V")).build(); }, false},
    {"InVendorHeader", [] { return SorBuilder().block("Vendor", Bytes().text("V\xE9")).build(); }, false},
    {"InGeneralText",
     [] { return SorBuilder().block("GenParams", traceloom::testing::general_parameters_content().set(2, 0xE9).set(3, 0)).build(); },
     false},
    {"InSupplierText",
     [] { return SorBuilder().block("SupParams", traceloom::testing::supplier_parameters_content().set(0, 0xE9)).build(); }, false},
    {"InFixedTraceType",
     [] { return SorBuilder().block("FxdParams", traceloom::testing::fixed_parameters_content().set(54, 0xE9)).build(); }, false},
    {"InEventCode",
     [] { return SorBuilder().block("KeyEvents", traceloom::testing::key_events_content(0).set(2 + 14, 0xE9)).build(); }, false},
    {"InVendorData", [] { return SorBuilder().block("Vendor", Bytes().text("V").hex({0xE9})).build(); }, true},
    {"InLinkParameters", [] { return SorBuilder().block("LnkParams", Bytes().hex({0xE9})).build(); }, true},
    {"AfterLastFieldOfABlock",
     [] { return SorBuilder().block("SupParams", traceloom::testing::supplier_parameters_content().hex({0xE9})).build(); }, true},
    {"InFixedNumber",
     [] { return SorBuilder().block("FxdParams", traceloom::testing::fixed_parameters_content().set(0, 0xE9)).build(); }, true},
};
INSTANTIATE_TEST_SUITE_P(HighByte, WholeFile, testing::ValuesIn(kHighByte),
                         [](const auto& i) { return std::string(i.param.name); });

const FileCase kVendorBlocks[] = {
    {"NoNul", [] { return SorBuilder().block("Vendor", Bytes().hex({1, 2, 3, 0xFF})).build(); }, false},
    {"OnlyNul", [] { return SorBuilder().block("Vendor", Bytes().u8(0)).build(); }, true},
};
INSTANTIATE_TEST_SUITE_P(VendorBlocks, WholeFile, testing::ValuesIn(kVendorBlocks),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
