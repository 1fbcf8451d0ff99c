/*
 * Tests where a trace's annotations sidecar and legacy markers file are placed, and how
 * load_annotations and save_annotations treat them. A sidecar wins over the legacy file, and a
 * legacy file that cannot be used loads as empty. A bad sidecar fails with a fixed text and is
 * left unchanged. Folders, devices and pipes are refused. A save writes a fixed layout and keeps
 * the previous file when it fails part way. Each fixture gets its own ScratchFolder, and cases
 * that could block, need fewer rights or need a size limit run in a child process.
 */
#include "src/core/sidecar.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "tests/helpers/test_support.h"

namespace traceloom::core {
namespace {

using testing::read_file;
using testing::ScratchFolder;
using testing::write_file;

struct PathCase {
  const char* name;
  const char* trace;
  const char* sidecar;
  const char* legacy;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PathCase& value, std::ostream* out) { *out << value.name; }

// A trailing separator or "/." is dropped, and the suffix is then added to the trace name. So
// "/data/run1.sor/" gives "/data/run1.sor.annotations.json". Paths that end in a folder, such as
// "/", "", "/data/.." and ".", get the file names inside that folder instead. The case and the
// extension are kept as given.
const PathCase kPaths[] = {
    {"Absolute", "/data/run1.sor", "/data/run1.sor.annotations.json", "/data/run1.sor.markers.json"},
    {"TrailingSeparator", "/data/run1.sor/", "/data/run1.sor.annotations.json", "/data/run1.sor.markers.json"},
    {"TrailingDot", "/data/run1.sor/.", "/data/run1.sor.annotations.json", "/data/run1.sor.markers.json"},
    {"Relative", "run1.sor", "run1.sor.annotations.json", "run1.sor.markers.json"},
    {"InRoot", "/run1.sor", "/run1.sor.annotations.json", "/run1.sor.markers.json"},
    {"Root", "/", "/annotations.json", "/markers.json"},
    {"Empty", "", "annotations.json", "markers.json"},
    {"ParentReference", "/data/..", "/data/../annotations.json", "/data/../markers.json"},
    {"CurrentFolder", ".", "./annotations.json", "./markers.json"},
    {"NoExtensionOrCase", "/d/Trace.SOR", "/d/Trace.SOR.annotations.json", "/d/Trace.SOR.markers.json"},
};

class SidecarPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(SidecarPath, MatchesTable) {
  EXPECT_EQ(annotations_path(GetParam().trace), GetParam().sidecar);
  EXPECT_EQ(legacy_markers_path(GetParam().trace), GetParam().legacy);
}

INSTANTIATE_TEST_SUITE_P(Table, SidecarPath, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.name); });

constexpr const char* kTwoMarkers =
    R"([{"distance_m": 10, "tag": "a", "note": "", "created_at": 1},
        {"distance_m": 20.5, "tag": "b", "note": "n", "created_at": 2}])";

// The two markers of kTwoMarkers, with the integer distance 10 read as 10.0, and no cursors.
const Annotations kTwoLegacyMarkers{{{10.0, "a", "", 1}, {20.5, "b", "n", 2}}, {}};

class Sidecars : public ::testing::Test {
 protected:
  ScratchFolder folder_;
  // Members are initialized in declaration order, so folder_ must come first for these paths to be
  // built from it.
  const std::string trace_ = folder_ / "run1.sor";
  const std::string sidecar_ = folder_ / "run1.sor.annotations.json";
  const std::string legacy_ = folder_ / "run1.sor.markers.json";
};

TEST_F(Sidecars, NeitherFileLoadsEmptyAndCreatesNothing) {
  auto loaded = load_annotations(trace_);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, Annotations{});
  // An empty folder shows that a load writes no file.
  EXPECT_TRUE(folder_.names().empty());
}

TEST_F(Sidecars, LegacyFileGivesItsMarkersInOrderWithoutCursors) {
  write_file(legacy_, kTwoMarkers);
  auto loaded = load_annotations(trace_);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, kTwoLegacyMarkers);
  // The legacy file stays as the only file, so loading from it does not move it or write a
  // sidecar.
  EXPECT_EQ(folder_.names(), std::vector<std::string>{"run1.sor.markers.json"});
}

TEST_F(Sidecars, UnusableLegacyFileLoadsEmptyWithoutError) {
  // An unusable legacy file loads as empty without an error, unlike a bad sidecar. The cases are a
  // marker missing a member, an object instead of an array, text that is not JSON, a string that
  // is not valid UTF-8, and an empty file.
  const std::string kUnusable[] = {
      R"([{"distance_m": 1, "tag": "a", "note": ""}])",  // a marker without created_at
      R"({"markers": []})", "not json", "[\"\xff\"]", ""};
  for (const std::string& text : kUnusable) {
    SCOPED_TRACE(text);
    write_file(legacy_, text);
    auto loaded = load_annotations(trace_);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, Annotations{});
  }
}

TEST_F(Sidecars, SidecarWinsOverLegacyFile) {
  write_file(legacy_, kTwoMarkers);
  // When a sidecar exists, the legacy markers are not read, even though this sidecar has no
  // markers member.
  write_file(sidecar_, R"({"cursors": [{"label": "A", "distance_m": 5}]})");
  auto loaded = load_annotations(trace_);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, (Annotations{{}, {{"A", 5.0}}}));
}

TEST_F(Sidecars, SaveThenLoadRoundTripsAndDropsUnknownMembers) {
  // The unknown members "x" and "extra" are not kept. The saved text uses two-space indents,
  // writes markers before cursors, and writes the distance 1 as 1.0.
  write_file(sidecar_, R"({"markers": [{"distance_m": 1, "tag": "t", "note": "", "created_at": 9, "x": 1}], "extra": true})");
  auto loaded = load_annotations(trace_);
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(save_annotations(trace_, *loaded));
  EXPECT_EQ(read_file(sidecar_),
            "{\n  \"markers\": [\n    {\n      \"distance_m\": 1.0,\n      \"tag\": \"t\",\n"
            "      \"note\": \"\",\n      \"created_at\": 9\n    }\n  ],\n  \"cursors\": []\n}");
  auto again = load_annotations(trace_);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *loaded);
}

TEST_F(Sidecars, SavingEmptyListsWritesFourLinesAndStopsTheLegacyFallback) {
  write_file(legacy_, kTwoMarkers);
  // The legacy file is left as it was. From then on the empty sidecar is read in its place, so the
  // old markers no longer appear.
  ASSERT_TRUE(save_annotations(trace_, {}));
  EXPECT_EQ(read_file(sidecar_), "{\n  \"markers\": [],\n  \"cursors\": []\n}");
  EXPECT_EQ(read_file(legacy_), kTwoMarkers);
  auto loaded = load_annotations(trace_);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, Annotations{});
}

struct BadSidecar {
  const char* name;
  std::string text;
  const char* error;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BadSidecar& value, std::ostream* out) { *out << value.name; }

// Most syntax and shape faults share one malformed-JSON text: a byte order mark, a null markers
// member, a fractional created_at, a repeated member, a value after the object, and a top-level
// array. Bad UTF-8 and an encoded surrogate give the read failure text instead.
const BadSidecar kBadSidecars[] = {
    {"NotJson", "{", "Annotations sidecar is malformed JSON"},
    {"ByteOrderMark", "\xEF\xBB\xBF{}", "Annotations sidecar is malformed JSON"},
    {"MarkersNull", R"({"markers": null})", "Annotations sidecar is malformed JSON"},
    {"CreatedAtWithFraction", R"({"markers": [{"distance_m": 1, "tag": "t", "note": "", "created_at": 1747300000.0}]})", "Annotations sidecar is malformed JSON"},
    {"MemberTwice", R"({"cursors": [], "cursors": []})", "Annotations sidecar is malformed JSON"},
    {"MemberTwiceInMarker", R"({"markers": [{"distance_m": 1, "tag": "t", "tag": "u", "note": "", "created_at": 1}]})", "Annotations sidecar is malformed JSON"},
    {"ValueAfterObject", "{}\n{}", "Annotations sidecar is malformed JSON"},
    {"TopLevelArray", kTwoMarkers, "Annotations sidecar is malformed JSON"},
    {"NotUtf8", "{\"cursors\": [{\"label\": \"\xc3\", \"distance_m\": 1}]}", "Failed to read annotations sidecar"},
    {"EncodedSurrogate", "{\"x\": \"\xed\xa0\x80\"}", "Failed to read annotations sidecar"},
};

class BadSidecars : public Sidecars, public ::testing::WithParamInterface<BadSidecar> {};

TEST_P(BadSidecars, ReportTheirFixedTextAndAreLeftAlone) {
  // The legacy file is there too, so these cases show that a bad sidecar is an error and the
  // legacy markers are not used in its place.
  write_file(legacy_, kTwoMarkers);
  write_file(sidecar_, GetParam().text);
  auto loaded = load_annotations(trace_);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().message(), GetParam().error);
  EXPECT_EQ(read_file(sidecar_), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, BadSidecars, ::testing::ValuesIn(kBadSidecars),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sidecars, SidecarThatIsAFolderCannotBeRead) {
  std::filesystem::create_directory(sidecar_);
  auto loaded = load_annotations(trace_);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().message(), "Failed to read annotations sidecar");
}

// Each would read for ever, or wait for a writer, if it were read as a file.
TEST_F(Sidecars, SidecarThatIsADeviceOrPipeCannotBeRead) {
  // The sidecar is a symlink to a device, so the check applies to what the link points at, not to
  // the link itself.
  std::filesystem::create_symlink("/dev/zero", sidecar_);
  auto device = load_annotations(trace_);
  ASSERT_FALSE(device);
  EXPECT_EQ(device.error().message(), "Failed to read annotations sidecar");

  std::filesystem::remove(sidecar_);
  ASSERT_EQ(::mkfifo(sidecar_.c_str(), 0600), 0);
  auto pipe = load_annotations(trace_);
  ASSERT_FALSE(pipe);
  EXPECT_EQ(pipe.error().message(), "Failed to read annotations sidecar");
}

TEST_F(Sidecars, LegacyFileThatIsAPipeLoadsEmpty) {
  // A legacy pipe counts as unusable, so the load does not wait on it and gives empty annotations.
  ASSERT_EQ(::mkfifo(legacy_.c_str(), 0600), 0);
  auto loaded = load_annotations(trace_);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, Annotations{});
}

TEST_F(Sidecars, SavingToAPipeNobodyReadsFailsAtOnce) {
  ASSERT_EQ(::mkfifo(sidecar_.c_str(), 0600), 0);
  // Runs in a child, so a save that waited on a pipe with no reader could not hang the test run.
  // The save must fail with the create text.
  const std::string outcome = testing::text_from_child([&] {
    auto saved = save_annotations(trace_, {});
    return saved ? std::string("saved") : saved.error().message();
  }, 10);
  EXPECT_EQ(outcome, "Failed to create annotations sidecar");
}

TEST_F(Sidecars, UnopenableSidecar) {
  write_file(sidecar_, "{}");
  ::chmod(sidecar_.c_str(), 0);
  // With all permission bits cleared, only an unprivileged process is refused. The expected text
  // is the open failure, not the read one.
  EXPECT_EQ(testing::text_from_unprivileged_child(folder_, [&] {
              auto loaded = load_annotations(trace_);
              return loaded ? std::string("loaded") : loaded.error().message();
            }),
            "Failed to open annotations sidecar");
}

TEST_F(Sidecars, SaveFailuresKeepTheirFixedTexts) {
  // A save does not create a missing folder.
  auto missing_folder = save_annotations(folder_ / "missing/run1.sor", {});
  ASSERT_FALSE(missing_folder);
  EXPECT_EQ(missing_folder.error().message(), "Failed to create annotations sidecar");

  std::filesystem::create_directory(sidecar_);
  auto folder_in_place = save_annotations(trace_, {});
  ASSERT_FALSE(folder_in_place);
  EXPECT_EQ(folder_in_place.error().message(), "Failed to create annotations sidecar");
}

TEST_F(Sidecars, SaveFailingPartWayKeepsThePreviousAnnotations) {
  const std::string previous = "{\n  \"markers\": [],\n  \"cursors\": []\n}";
  write_file(sidecar_, previous);
  // The child limits file size to 64 bytes and ignores SIGXFSZ, so a write past the limit returns
  // an error instead of killing the process. Fifty cursors are more than 64 bytes of text.
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Annotations many;
    for (int i = 0; i < 50; ++i) many.cursors.push_back({"C" + std::to_string(i), i * 1.5});
    auto saved = save_annotations(trace_, many);
    ::_exit(!saved && saved.error().message() == std::string("Failed to write annotations sidecar") ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The previous text is intact, and no other name is left in the folder after the failed save.
  EXPECT_EQ(read_file(sidecar_), previous);
  EXPECT_EQ(folder_.names(), std::vector<std::string>{"run1.sor.annotations.json"});
}

}  // namespace
}  // namespace traceloom::core
