/*
 * Tests the two lean bodies served for an opened trace. samples_body gives the summary step and
 * then each level as little-endian doubles, and the distances are rebuilt as step times index.
 * lean_record_body gives the get_sorfile reply without the data point and vendor data arrays. On
 * every corpus trace both bodies are checked bit for bit against the command replies, and failures
 * must give the commands' texts and error kinds.
 */
#include "src/core/trace_data.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <vector>

#include "src/core/commands.h"
#include "support/json_text.h"
#include "tests/helpers/sor_builder.h"
#include "tests/helpers/test_support.h"

namespace traceloom::core {
namespace {

using nlohmann::json;
using testing::ScratchFolder;
using testing::TraceFile;
using testing::write_file;

// The doubles of a samples body, read back little-endian byte by byte.
std::vector<double> decode_doubles(const std::string& bytes) {
  // The body must be a whole number of doubles; the loop reads only whole eight-byte groups.
  EXPECT_EQ(bytes.size() % 8, 0u);
  std::vector<double> values;
  for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t bits = 0;
    // k runs from 7 down to 0, so byte at+7 becomes the most significant byte and byte at the
    // least: a little-endian read.
    for (int k = 7; k >= 0; --k) bits = (bits << 8) | static_cast<unsigned char>(bytes[at + k]);
    values.push_back(std::bit_cast<double>(bits));
  }
  return values;
}

// Compares bit patterns, so NaN matches NaN, and 0.0 and -0.0 count as different.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

TEST(SamplesBytes, AreTheStepThenEachLevelAsLittleEndianDoubles) {
  OtdrDataSummary summary;
  summary.step = 1.0;
  summary.graph = {{0.0, -2.0}, {1.0, 0.5}};
  // Three doubles in 24 bytes: the step, then the two levels, with no distances. The length is
  // given explicitly because the bytes contain NULs.
  EXPECT_EQ(samples_bytes(summary), std::string("\0\0\0\0\0\0\xF0\x3F"
                                                "\0\0\0\0\0\0\0\xC0"
                                                "\0\0\0\0\0\0\xE0\x3F",
                                                24));
  // With an empty graph only the step is sent, in 8 bytes.
  EXPECT_EQ(samples_bytes(OtdrDataSummary{.graph = {}, .step = 0.25}), std::string("\0\0\0\0\0\0\xD0\x3F", 8));
}

// The lean bodies against the command replies they stand for, on every real
// trace that opens: the same numbers to the last bit, the same record text
// without the two bulk arrays.
TEST(TraceDataCorpus, LeanBodiesCarryExactlyWhatTheCommandsAnswer) {
  std::ostringstream log;
  OpenedTraces traces(log);
  int checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TRACELOOM_CORPUS_DIR)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.starts_with("rev1_") || name == "README.md") continue;
    SCOPED_TRACE(name);
    const std::string path = entry.path().string();
    ASSERT_TRUE(traces.open_sorfile(path));
    const json args{{"path", path}};

    auto summary_reply = run_command(traces, "get_summary", args);
    ASSERT_TRUE(summary_reply);
    const json graph = json::parse(*summary_reply)["graph"];
    auto samples = samples_body(traces, path);
    ASSERT_TRUE(samples);
    const std::vector<double> values = decode_doubles(*samples);
    // One value more than the graph has points, because the first value is the step.
    ASSERT_EQ(values.size(), graph.size() + 1);
    const double step = values.front();
    for (std::size_t i = 0; i < graph.size(); ++i) {
      // Exact bit equality means the summary's distances must be exactly step times index as
      // computed here.
      ASSERT_TRUE(same_bits(step * static_cast<double>(i), graph[i][0].get<double>())) << "distance " << i;
      ASSERT_TRUE(same_bits(values[i + 1], graph[i][1].get<double>())) << "level " << i;
    }

    auto record_reply = run_command(traces, "get_sorfile", args);
    ASSERT_TRUE(record_reply);
    json expected = json::parse(*record_reply);
    // erase returns how many members it removed, so asserting 1 also checks that every group and
    // block had its data member.
    for (json& group : expected["data_points"]["scale_factors"]) ASSERT_EQ(group.erase("data"), 1u);
    for (json& block : expected["proprietary_blocks"]) ASSERT_EQ(block.erase("data"), 1u);
    auto lean = lean_record_body(traces, path);
    ASSERT_TRUE(lean);
    // The texts are compared, so the lean body must use the same writer layout as to_json_text.
    EXPECT_EQ(*lean, to_json_text(expected));
    ++checked;
  }
  EXPECT_EQ(checked, 16);  // eight traces, and the cable sample's eight
}

TEST(TraceData, FailuresGiveTheCommandsTexts) {
  ScratchFolder folder;
  std::ostringstream log;
  OpenedTraces traces(log);
  TraceFile two_groups;
  two_groups.groups = {{1000, {1, 2}}, {1000, {3}}};
  const std::string unplottable = folder / "two-groups.sor";
  write_file(unplottable, two_groups.bytes());
  ASSERT_FALSE(traces.open_sorfile(unplottable));  // stored, but not plotted
  const std::string never_opened = folder / "never-opened.sor";
  // Written but never opened, so a lookup by this path fails although the file exists.
  write_file(never_opened, TraceFile{}.bytes());

  struct Case {
    const char* name;
    Result<std::string> got;
    const char* text;
    ErrorKind kind;  // what the page's fetch answers on: not found, or a failure
  };
  // Each body is requested once, when the array is built, and each case then checks that stored
  // result.
  const Case cases[] = {
      {"samples of a path not opened", samples_body(traces, never_opened), kNoRecord, ErrorKind::not_found},
      {"record of a path not opened", lean_record_body(traces, never_opened), kNoRecord, ErrorKind::not_found},
      {"samples of a trace that cannot be plotted", samples_body(traces, unplottable), kNoSummary, ErrorKind::other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.got);
    EXPECT_EQ(c.got.error().message(), c.text);
    EXPECT_EQ(c.got.error().kind(), c.kind);
  }
  // The commands give the same texts as the bodies for these same failures.
  EXPECT_EQ(run_command(traces, "get_sorfile", {{"path", never_opened}}).error().message(), kNoRecord);
  EXPECT_EQ(run_command(traces, "get_summary", {{"path", unplottable}}).error().message(), kNoSummary);
  auto lean = lean_record_body(traces, unplottable);
  ASSERT_TRUE(lean);
  // A trace without a summary still gives its lean record, with each group's n_points and
  // scale_factor and no data.
  EXPECT_EQ(json::parse(*lean)["data_points"]["scale_factors"],
            json::parse(R"([{"n_points":2,"scale_factor":1000},{"n_points":1,"scale_factor":1000}])"));
}

}  // namespace
}  // namespace traceloom::core
