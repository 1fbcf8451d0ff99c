// Real files from field instruments, decoded end to end. The expected figures
// are in tests/corpus/README.md, read by an independent decoder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "sor/parser.h"

namespace {

namespace fs = std::filesystem;
using traceloom::sor::parse_file;

std::vector<char> read_corpus_file(const std::string& name) {
  std::ifstream in(fs::path(TRACELOOM_CORPUS_DIR) / name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), {}};
}

traceloom::Result<traceloom::sor::SORFile> parse_corpus_file(const std::string& name) {
  const std::vector<char> bytes = read_corpus_file(name);
  return parse_file(std::as_bytes(std::span(bytes)));
}

struct CorpusCase {
  const char* file;
  std::size_t bytes;
  const char* supplier;
  std::int16_t wavelength;  // 0.1 nm
  std::int32_t group_index;
  std::int16_t key_events;  // the final one included
  std::size_t samples;
  std::int16_t scale_factor;
  std::uint16_t first_samples[2];
  double second_distance_m;  // the README's plotted distance of the second sample
  double first_levels_db[2];
  std::vector<std::string> vendor_blocks;
};

const std::vector<std::string> kJdsuVendorBlocks = {
    "WaveMTSParams",     "WavetekTwoMTS",  "WavetekThreeMTS", "ActernaConfig", "ActernaMiniCurve",
    "JDSUEvenementsMTS", "BlocOtdrPrivate", "ViaviExtraInfoSignatureBlock"};

const CorpusCase kCorpus[] = {
    {"EXFO_FTB7400_1550_U.SOR", 75356, "TelemaxX", 15563, 146500, 24, 19587, 1000, {36852, 36786},
     1.2789780631399317, {28.683, 28.749}, {"ExfoNewProprietaryBlock 01"}},
    {"EXFO_FTB7400_1625_U.SOR", 74539, "TelemaxX", 16248, 146500, 22, 19587, 1000, {37324, 37265},
     1.2789780631399317, {28.211, 28.27}, {"ExfoNewProprietaryBlock 01"}},
    {"JDSU_MTS6000_1310_G.sor", 28147, "JDSU ", 13100, 146750, 6, 7519, 1470, {32295, 28474},
     0.6383996124361158, {22.612244897959183, 25.21156462585034}, kJdsuVendorBlocks},
    {"JDSU_MTS6000_1550_G.sor", 30115, "JDSU ", 15500, 146800, 6, 7519, 1470, {47744, 28533},
     0.6381821738760217, {12.102721088435374, 25.17142857142857}, kJdsuVendorBlocks},
    {"grandway_11.SOR", 78961, "Grandway", 15500, 146800, 7, 39173, 1000, {65535, 65535}, 4.08436591280654,
     {0.0, 0.0}, {}},
    {"grandway_1550_50ns_2km.sor", 4359, "Grandway", 15500, 146800, 3, 1958, 1000, {65535, 65535},
     1.021091478201635, {0.0, 0.0}, {}},
    {"grandway_File_0003.sor", 16068, "Grandway", 15500, 146800, 2, 7834, 1000, {58299, 58726},
     0.25527286955040873, {7.236, 6.809}, {}},
    {"sample1310_lowDR.sor", 32133, "OptixS", 13100, 147500, 3, 15736, 1000, {22964, 52615}, 5.081226069203675,
     {42.571, 12.92}, {"IITEvents", "IITParams", "EmbData"}},
};

class CorpusFile : public testing::TestWithParam<CorpusCase> {};

TEST_P(CorpusFile, DecodesWithTheInstrumentsFigures) {
  const CorpusCase& c = GetParam();
  ASSERT_EQ(read_corpus_file(c.file).size(), c.bytes);
  auto got = parse_corpus_file(c.file);
  ASSERT_TRUE(got) << got.error().detail() << " at " << got.error().offset();
  const auto& file = *got;

  ASSERT_TRUE(file.supplier_parameters);
  EXPECT_EQ(file.supplier_parameters->supplier_name, c.supplier);
  ASSERT_TRUE(file.general_parameters);
  ASSERT_TRUE(file.fixed_parameters);
  EXPECT_EQ(file.fixed_parameters->actual_wavelength, c.wavelength);
  EXPECT_EQ(file.fixed_parameters->group_index, c.group_index);
  ASSERT_FALSE(file.fixed_parameters->data_spacing.empty());
  ASSERT_TRUE(file.key_events);
  EXPECT_EQ(file.key_events->number_of_key_events, c.key_events);
  EXPECT_EQ(file.key_events->key_events.size(), static_cast<std::size_t>(c.key_events - 1));
  ASSERT_TRUE(file.data_points);
  ASSERT_EQ(file.data_points->scale_factors.size(), 1u);
  const auto& group = file.data_points->scale_factors[0];
  EXPECT_EQ(group.data.size(), c.samples);
  EXPECT_EQ(group.scale_factor, c.scale_factor);
  ASSERT_GE(group.data.size(), 2u);
  EXPECT_EQ(group.data[0], c.first_samples[0]);
  EXPECT_EQ(group.data[1], c.first_samples[1]);
  EXPECT_TRUE(file.checksum);
  EXPECT_FALSE(file.link_parameters);

  std::vector<std::string> vendors;
  for (const auto& block : file.proprietary_blocks) vendors.push_back(block.header);
  EXPECT_EQ(vendors, c.vendor_blocks);

  // Cross-check the raw figures against the README's plotted ones.
  const double step = (299792458.0 / (file.fixed_parameters->group_index / 100000.0)) *
                      ((file.fixed_parameters->data_spacing[0] / 1e10) / 10000.0);
  EXPECT_DOUBLE_EQ(step, c.second_distance_m);
  for (int i = 0; i < 2; ++i) {
    EXPECT_DOUBLE_EQ((65535 - group.data[i]) / static_cast<double>(group.scale_factor), c.first_levels_db[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusFile, testing::ValuesIn(kCorpus), [](const auto& i) {
  std::string name = fs::path(i.param.file).stem().string();
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = 'X';
  }
  return name;
});

TEST(Corpus, RevisionOneFilesAreRejected) {
  for (const char* name : {"rev1_M200_Sample_005_S13.sor", "rev1_demo_ab.sor"}) {
    SCOPED_TRACE(name);
    auto got = parse_corpus_file(name);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message(), "Unable to parse OTDR file");
  }
}

TEST(Corpus, EveryTraceFileIsCovered) {
  std::size_t traces = 0;
  for (const auto& entry : fs::directory_iterator(TRACELOOM_CORPUS_DIR)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".sor" || ext == ".SOR") ++traces;
  }
  EXPECT_EQ(traces, std::size(kCorpus) + 2);
}

}  // namespace
