/*
 * Tests OpenedTraces, which opens OTDR .sor files by path, writes each open to a log and keeps two
 * things per path: the parsed record, fetched with get_sorfile, and a plotted summary, fetched
 * with get_summary. Traces come from the TraceFile builder, written into a scratch folder by the
 * fixture. The cases cover the graph values and their degenerate factors, files that parse but
 * cannot be plotted, open failures that store nothing, and reopening a path. They also check exact
 * path keys, reads that run while another thread reopens, and every revision-two file in the
 * corpus.
 */
#include "src/core/opened_traces.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <sstream>
#include <thread>

#include "tests/helpers/sor_builder.h"
#include "tests/helpers/test_support.h"

namespace traceloom::core {
namespace {

using testing::ScratchFolder;
using testing::TraceFile;
using testing::write_file;

// Each test gets a fresh folder and a fresh store whose log is kept in memory for checking.
class TraceStore : public ::testing::Test {
 protected:
  // Returns the full path, which is also the key the store files the trace under.
  std::string put(const std::string& name, const TraceFile& trace) {
    const std::string path = folder_ / name;
    write_file(path, trace.bytes());
    return path;
  }

  ScratchFolder folder_;
  std::ostringstream log_;
  // Declared after log_ because members are built in declaration order, so the stream exists
  // before the store takes it.
  OpenedTraces state_{log_};
};

TEST_F(TraceStore, WorkedExampleGivesTheExactStepAndLevels) {
  const std::string path = put("a.sor", TraceFile{});
  // On success open_sorfile gives back the path it was given.
  auto opened = state_.open_sorfile(path);
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(*opened, path);
  EXPECT_EQ(log_.str(), "Opening '" + path + "'\n");
  auto summary = state_.get_summary(path);
  ASSERT_TRUE(summary);
  // One [distance, level] point per sample; distance starts at 0 and grows by one fixed step, so
  // the third distance is exactly twice the second.
  const std::vector<std::array<double, 2>> expected{
      {0.0, 20.0}, {0.20421829564032698, 0.0}, {0.40843659128065396, 65.535}};
  EXPECT_EQ(summary->graph, expected);
}

TEST_F(TraceStore, OnlyTheFirstDataSpacingCounts) {
  TraceFile trace;
  // Two spacings, yet the step equals that of the single-spacing default, so only the first entry
  // is used.
  trace.data_spacing = {100000, 500000};
  const std::string path = put("a.sor", trace);
  ASSERT_TRUE(state_.open_sorfile(path));
  EXPECT_EQ(state_.get_summary(path)->graph[1][0], 0.20421829564032698);
}

// Each trace changes one factor: a zero scale gives an infinite level, a zero group index a
// non-finite distance, a zero spacing zero distances, and a negative scale a negative level.
TEST_F(TraceStore, DegenerateFactorsGiveNonFiniteOrZeroValues) {
  TraceFile zero_scale;
  zero_scale.groups = {{0, {100}}};
  TraceFile zero_index;
  zero_index.group_index = 0;
  TraceFile zero_spacing;
  zero_spacing.data_spacing = {0};
  TraceFile negative_scale;
  negative_scale.groups = {{-1000, {45535}}};

  ASSERT_TRUE(state_.open_sorfile(put("scale.sor", zero_scale)));
  EXPECT_TRUE(std::isinf(state_.get_summary(folder_ / "scale.sor")->graph[0][1]));
  ASSERT_TRUE(state_.open_sorfile(put("index.sor", zero_index)));
  EXPECT_FALSE(std::isfinite(state_.get_summary(folder_ / "index.sor")->graph[1][0]));
  ASSERT_TRUE(state_.open_sorfile(put("spacing.sor", zero_spacing)));
  EXPECT_EQ(state_.get_summary(folder_ / "spacing.sor")->graph[2][0], 0.0);
  ASSERT_TRUE(state_.open_sorfile(put("negative.sor", negative_scale)));
  EXPECT_EQ(state_.get_summary(folder_ / "negative.sor")->graph[0][1], -20.0);
}

// A group with no samples plots as an empty graph, not as a failure.
TEST_F(TraceStore, EmptyGroupGivesEmptyGraph) {
  TraceFile trace;
  trace.groups = {{1000, {}}};
  const std::string path = put("a.sor", trace);
  ASSERT_TRUE(state_.open_sorfile(path));
  EXPECT_TRUE(state_.get_summary(path)->graph.empty());
}

// One parameter case: a name for the test listing and the trace to write.
struct Unplottable {
  const char* name;
  TraceFile trace;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Unplottable& value, std::ostream* out) { *out << value.name; }

TraceFile without_fixed_parameters() {
  TraceFile trace;
  trace.has_fixed_parameters = false;
  return trace;
}
TraceFile without_data_points() {
  TraceFile trace;
  trace.has_data_points = false;
  return trace;
}
TraceFile with_groups(std::vector<TraceFile::Group> groups) {
  TraceFile trace;
  trace.groups = std::move(groups);
  return trace;
}
TraceFile without_pulse_widths() {
  TraceFile trace;
  trace.data_spacing.clear();
  return trace;
}

// Each trace lacks a block, or has a number of groups other than one; all of them parse but none
// can be plotted.
const Unplottable kUnplottable[] = {
    {"NoFixedParameters", without_fixed_parameters()},
    {"NoDataPoints", without_data_points()},
    {"NoGroups", with_groups({})},
    {"TwoGroups", with_groups({{1000, {1}}, {1000, {2}}})},
    {"NoDataSpacing", without_pulse_widths()},
};

class UnplottableTrace : public TraceStore, public ::testing::WithParamInterface<Unplottable> {};

TEST_P(UnplottableTrace, KeepsTheRecordButNoSummary) {
  const std::string path = put("a.sor", GetParam().trace);
  auto opened = state_.open_sorfile(path);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().message(), "Unable to load OTDR file data");
  // What tells a caller that the record was stored all the same.
  EXPECT_EQ(opened.error().kind(), ErrorKind::unusable);
  // The record can still be fetched although open_sorfile failed, but no summary is kept for the
  // path.
  EXPECT_TRUE(state_.get_sorfile(path));
  auto summary = state_.get_summary(path);
  ASSERT_FALSE(summary);
  EXPECT_EQ(summary.error().message(), "Unable to retrieve summary data for path");
}

// Test names take the case name, so a failing case shows, for example, TwoGroups.
INSTANTIATE_TEST_SUITE_P(Table, UnplottableTrace, ::testing::ValuesIn(kUnplottable),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TraceStore, OpenFailuresHaveFixedTextsAndChangeNothing) {
  // The cases fail at three stages: missing, empty and NUL-holding paths fail to open, while a
  // directory, a pipe and endless devices fail to read. Files of exactly the cap are read and then
  // fail to parse, and one byte more fails on size alone.
  std::filesystem::create_directory(folder_ / "dir.sor");
  write_file(folder_ / "text.sor", "not a trace");
  ASSERT_EQ(::mkfifo((folder_ / "pipe.sor").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", folder_ / "zero.sor");
  // Sparse files: their size alone decides, nothing is read past the cap.
  write_file(folder_ / "at_cap.sor", "");
  std::filesystem::resize_file(folder_ / "at_cap.sor", kMaxTraceFileBytes);
  write_file(folder_ / "past_cap.sor", "");
  std::filesystem::resize_file(folder_ / "past_cap.sor", kMaxTraceFileBytes + 1);
  write_file(folder_ / "huge.sor", "");
  std::filesystem::resize_file(folder_ / "huge.sor", 2ull << 30);
  const std::pair<std::string, std::string> kCases[] = {
      {folder_ / "missing.sor", "Failed to open provided file"},
      {"", "Failed to open provided file"},
      {std::string("a\0b", 3), "Failed to open provided file"},
      {folder_ / "dir.sor", "Unable to read file data"},
      {folder_ / "pipe.sor", "Unable to read file data"},
      {folder_ / "zero.sor", "Unable to read file data"},
      {"/dev/urandom", "Unable to read file data"},
      {folder_ / "at_cap.sor", "Unable to parse OTDR file"},
      {folder_ / "past_cap.sor",
       "Unable to read file data: the file is larger than 8 MiB, more than any OTDR trace holds"},
      {folder_ / "huge.sor",
       "Unable to read file data: the file is larger than 8 MiB, more than any OTDR trace holds"},
      {folder_ / "text.sor", "Unable to parse OTDR file"},
      {testing::corpus_file("rev1_demo_ab.sor"), "Unable to parse OTDR file"},
  };
  for (const auto& [path, error] : kCases) {
    SCOPED_TRACE(path);
    auto opened = state_.open_sorfile(path);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().message(), error);
    // Every failure here has kind other, and afterwards the path is not_found, so nothing was
    // stored for it.
    EXPECT_EQ(opened.error().kind(), ErrorKind::other);
    EXPECT_EQ(state_.get_sorfile(path).error().message(), "Unable to retrieve SOR data for path");
    EXPECT_EQ(state_.get_sorfile(path).error().kind(), ErrorKind::not_found);
    EXPECT_FALSE(state_.get_summary(path));
  }
}

// A successful reopen replaces both the record and the summary with the new file's contents.
TEST_F(TraceStore, ReopeningReplacesBothHalves) {
  const std::string path = put("a.sor", TraceFile{});
  ASSERT_TRUE(state_.open_sorfile(path));
  TraceFile second;
  second.group_index = 150000;
  second.groups = {{500, {65535}}};
  write_file(path, second.bytes());
  ASSERT_TRUE(state_.open_sorfile(path));
  EXPECT_EQ(state_.get_sorfile(path)->fixed_parameters->group_index, 150000);
  // A single sample gives a single point at distance 0.
  EXPECT_EQ(state_.get_summary(path)->graph, (std::vector<std::array<double, 2>>{{0.0, 0.0}}));
}

TEST_F(TraceStore, FailedReopenKeepsWhatWasThere) {
  const std::string path = put("a.sor", TraceFile{});
  ASSERT_TRUE(state_.open_sorfile(path));
  // A copy, so the later comparison does not read through the store.
  const auto summary_before = *state_.get_summary(path);

  write_file(path, "garbage");
  EXPECT_FALSE(state_.open_sorfile(path));
  // The builder's default group index shows the first record survived the failed parse.
  EXPECT_EQ(state_.get_sorfile(path)->fixed_parameters->group_index, 146800);
  EXPECT_EQ(*state_.get_summary(path), summary_before);

  // Unplottable now: the new record sits beside the old summary.
  TraceFile unplottable = with_groups({{1, {1}}, {1, {2}}});
  unplottable.group_index = 140000;
  write_file(path, unplottable.bytes());
  EXPECT_FALSE(state_.open_sorfile(path));
  // A reopen that parses but cannot be plotted replaces the record and leaves the earlier summary
  // in place.
  EXPECT_EQ(state_.get_sorfile(path)->fixed_parameters->group_index, 140000);
  EXPECT_EQ(*state_.get_summary(path), summary_before);
}

// Paths are not normalized: a trailing slash, a dot segment or a doubled slash all miss the stored
// entry.
TEST_F(TraceStore, PathsAreKeysExactlyAsGiven) {
  const std::string path = put("a.sor", TraceFile{});
  ASSERT_TRUE(state_.open_sorfile(path));
  const std::string kOtherSpellings[] = {path + "/", folder_.path().string() + "/./a.sor",
                                         folder_.path().string() + "//a.sor"};
  for (const std::string& other : kOtherSpellings) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(state_.get_sorfile(other));
    EXPECT_FALSE(state_.get_summary(other));
  }
}

// One thread reopens the same file 200 times while this one reads. Every read must see a whole
// three-point summary and a record with one group, never a half-replaced entry.
TEST_F(TraceStore, FetchesWhileReopeningSeeWholeEntries) {
  const std::string path = put("a.sor", TraceFile{});
  ASSERT_TRUE(state_.open_sorfile(path));
  std::atomic<bool> done{false};
  std::thread opener([&] {
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(state_.open_sorfile(path));
    // Atomic, so the reading loop reliably sees the opener finish and stops.
    done = true;
  });
  while (!done) {
    EXPECT_EQ(state_.get_summary(path)->graph.size(), 3u);
    EXPECT_EQ(state_.get_sorfile(path)->data_points->scale_factors.size(), 1u);
  }
  opener.join();
}

// Walks the corpus, skipping revision-one files and the README. Each file must open and give one
// graph point per sample of its first group, with the first point at distance 0.
TEST(TraceStoreCorpus, EveryRevisionTwoFileOpensWithOnePointPerSample) {
  std::ostringstream log;
  OpenedTraces state(log);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TRACELOOM_CORPUS_DIR)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.starts_with("rev1_") || name == "README.md") continue;
    SCOPED_TRACE(name);
    auto opened = state.open_sorfile(entry.path().string());
    ASSERT_TRUE(opened) << opened.error().message();
    const auto record = state.get_sorfile(entry.path().string());
    const auto summary = state.get_summary(entry.path().string());
    ASSERT_TRUE(record && summary);
    ASSERT_EQ(summary->graph.size(), record->data_points->scale_factors.front().data.size());
    EXPECT_EQ(summary->graph.front()[0], 0.0);
  }
}

}  // namespace
}  // namespace traceloom::core
