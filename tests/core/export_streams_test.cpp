/*
 * Exercises ExportStreams, which builds an export from base64 pieces. begin(path) returns a token,
 * append(token, base64) adds the decoded bytes, and finish(token) puts them at the destination,
 * while abort, abort_all or destruction drop them. The destination keeps its old content until
 * finish. No entry but the destination is left after abort, a failed write, a failed finish,
 * destruction or a killed process. At most kMaxExportsInProgress exports are open at once.
 * Streamed writes and whole writes (save_png) follow the same rules for links and leftover
 * temporaries, and most tests prove "nothing else is left" by comparing folder.names() to a
 * one-entry list.
 */
#include "src/core/export_streams.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <vector>

#include "src/core/export_writer.h"
#include "tests/helpers/test_support.h"

namespace traceloom::core {
namespace {

using testing::read_file;
using testing::ScratchFolder;
using testing::write_file;

// "TWFu" is "Man", "LA==" is ",".
std::string must_begin(ExportStreams& exports, const std::string& path) {
  // A failed begin is recorded as a test failure but returns an empty token, so the calling test
  // keeps running and fails at its own next check.
  auto token = exports.begin(path);
  EXPECT_TRUE(token) << token.error().message();
  return token ? *token : std::string();
}

TEST(ExportStreams, FinishedExportHoldsExactlyTheAppendedBytesAndNothingBeside) {
  ScratchFolder folder;
  // The old content is longer than what is appended, so finding exactly the appended bytes
  // afterwards shows the file was replaced, not overwritten in place.
  write_file(folder / "batch.csv", "an older and much longer export of the batch");
  ExportStreams exports;
  const std::string token = must_begin(exports, folder / "batch.csv");
  ASSERT_TRUE(exports.append(token, "TWFu"));
  // An empty piece is accepted and adds no bytes.
  ASSERT_TRUE(exports.append(token, ""));
  ASSERT_TRUE(exports.append(token, "LA=="));
  // Until finish, readers of the destination still see the old content.
  EXPECT_EQ(read_file(folder / "batch.csv"), "an older and much longer export of the batch");
  ASSERT_TRUE(exports.finish(token));
  EXPECT_EQ(read_file(folder / "batch.csv"), "Man,");
  // Only the destination is left, so finish moved or removed the temporary.
  EXPECT_EQ(folder.names(), std::vector<std::string>{"batch.csv"});
}

// Nameless where the file system allows, hidden beside the destination elsewhere.
TEST(ExportStreams, NoTemporaryIsInSightWhileWriting) {
  ScratchFolder folder;
  ExportStreams exports;
  ASSERT_TRUE(exports.append(must_begin(exports, folder / "report.pdf"), "TWFu"));
  // Passes with no entries at all, and otherwise only for hidden names that start with a dot and
  // the destination's name.
  for (const std::string& name : folder.names()) EXPECT_TRUE(name.starts_with(".report.pdf.")) << name;
}

TEST(ExportStreams, TwoExportsToOneDestinationNeverShareATemporary) {
  ScratchFolder folder;
  ExportStreams exports;
  const std::string first = must_begin(exports, folder / "batch.csv");
  const std::string second = must_begin(exports, folder / "batch.csv");
  // Two exports to the same path get distinct tokens and so distinct temporaries.
  EXPECT_NE(first, second);
  ASSERT_TRUE(exports.append(first, "TWFu"));
  ASSERT_TRUE(exports.append(second, "LA=="));
  // The second export finishes first and the first finishes last; the file then holds only the
  // first's bytes, so each finish replaces the file from its own temporary.
  ASSERT_TRUE(exports.finish(second));
  ASSERT_TRUE(exports.finish(first));
  EXPECT_EQ(read_file(folder / "batch.csv"), "Man");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"batch.csv"});
}

TEST(ExportStreams, TokensAreNeverReused) {
  ScratchFolder folder;
  ExportStreams exports;
  std::set<std::string> tokens;
  for (int i = 0; i < 5; ++i) {
    const std::string token = must_begin(exports, folder / "batch.csv");
    EXPECT_TRUE(tokens.insert(token).second) << token;
    // Even rounds abort and odd rounds finish, so reuse is checked after both ways of ending.
    if (i % 2 == 0) exports.abort(token);
    else ASSERT_TRUE(exports.finish(token));
  }
}

TEST(ExportStreams, AbortedExportLeavesTheDestinationAsItWas) {
  ScratchFolder folder;
  write_file(folder / "old.xlsx", "old workbook");
  ExportStreams exports;
  const std::string replacing = must_begin(exports, folder / "old.xlsx");
  const std::string creating = must_begin(exports, folder / "new.xlsx");
  ASSERT_TRUE(exports.append(replacing, "TWFu"));
  ASSERT_TRUE(exports.append(creating, "TWFu"));
  exports.abort(replacing);
  exports.abort(creating);
  exports.abort(creating);  // a second abort is let be
  EXPECT_EQ(read_file(folder / "old.xlsx"), "old workbook");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"old.xlsx"});
  // Once aborted, the token is unknown, and append reports it by name.
  auto appended = exports.append(creating, "TWFu");
  ASSERT_FALSE(appended);
  EXPECT_EQ(appended.error().message(), "No export in progress: " + creating);
}

TEST(ExportStreams, ExportsInProgressAtTheEndOfTheRunLeaveNothing) {
  ScratchFolder folder;
  write_file(folder / "old.pdf", "old report");
  {
    // Leaving this scope destroys the streams while one export has written bytes and another has
    // not; the checks below show neither touched the folder.
    ExportStreams exports;
    ASSERT_TRUE(exports.append(must_begin(exports, folder / "old.pdf"), "TWFu"));
    must_begin(exports, folder / "new.pdf");
  }
  EXPECT_EQ(read_file(folder / "old.pdf"), "old report");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"old.pdf"});
}

TEST(ExportStreams, AbortAllEndsEveryExportAndFreesTheirPlaces) {
  ScratchFolder folder;
  write_file(folder / "old.pdf", "old report");
  ExportStreams exports;
  std::vector<std::string> tokens;
  // Fills every place, the first export replacing an existing file and the rest creating new ones.
  for (std::size_t i = 0; i < kMaxExportsInProgress; ++i) {
    tokens.push_back(must_begin(exports, folder / (i == 0 ? "old.pdf" : "new-" + std::to_string(i) + ".pdf")));
    ASSERT_TRUE(exports.append(tokens.back(), "TWFu"));
  }
  exports.abort_all();
  EXPECT_EQ(read_file(folder / "old.pdf"), "old report");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"old.pdf"});
  for (const std::string& token : tokens) {
    SCOPED_TRACE(token);
    // After abort_all every token is unknown, so finish fails for each.
    EXPECT_FALSE(exports.finish(token));
  }
  // A new begin succeeds, so abort_all freed the places as well as the files.
  const std::string after = must_begin(exports, folder / "old.pdf");
  ASSERT_TRUE(exports.append(after, "TWFu"));
  ASSERT_TRUE(exports.finish(after));
  EXPECT_EQ(read_file(folder / "old.pdf"), "Man");
}

// Each export holds a file open: a page that begins exports without ever
// ending them must not use up the files every other save needs.
TEST(ExportStreams, BeginsNoMoreThanTheCapAtOnce) {
  ScratchFolder folder;
  ExportStreams exports;
  std::vector<std::string> tokens;
  for (std::size_t i = 0; i < kMaxExportsInProgress; ++i) {
    tokens.push_back(must_begin(exports, folder / ("part-" + std::to_string(i) + ".csv")));
  }
  auto refused = exports.begin(folder / "one-more.csv");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "Too many exports in progress: at most 64 may be open at once");
  // A refused begin creates nothing at its destination.
  EXPECT_FALSE(std::filesystem::exists(folder / "one-more.csv"));
  // Ending one, by any of the three ways, frees its place.
  exports.abort(tokens[0]);
  ASSERT_TRUE(exports.finish(tokens[1]));
  // The abort and the finish above freed exactly two places, so two begins succeed and the third
  // is refused again.
  tokens.push_back(must_begin(exports, folder / "one-more.csv"));
  tokens.push_back(must_begin(exports, folder / "and-another.csv"));
  EXPECT_FALSE(exports.begin(folder / "refused-again.csv"));
}

TEST(ExportStreams, BadBase64WritesNothingAndTheExportGoesOn) {
  ScratchFolder folder;
  ExportStreams exports;
  const std::string token = must_begin(exports, folder / "batch.csv");
  ASSERT_TRUE(exports.append(token, "TWFu"));
  // The stripped piece is refused with a padding error, yet the file ends up holding the pieces
  // before and after it: a bad piece writes nothing and does not end the export.
  auto bad = exports.append(token, "TWE");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "Invalid base64: Invalid padding");
  ASSERT_TRUE(exports.append(token, "LA=="));
  ASSERT_TRUE(exports.finish(token));
  EXPECT_EQ(read_file(folder / "batch.csv"), "Man,");
}

TEST(ExportStreams, UnknownTokenIsReported) {
  ExportStreams exports;
  auto appended = exports.append("export-1", "TWFu");
  ASSERT_FALSE(appended);
  EXPECT_EQ(appended.error().message(), "No export in progress: export-1");
  auto finished = exports.finish("export-1");
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().message(), "No export in progress: export-1");
  // Aborting an unknown token returns nothing and is not reported.
  exports.abort("export-1");
}

TEST(ExportStreams, WriteFailingPartWayEndsTheExportAndKeepsTheOldFile) {
  ScratchFolder folder;
  write_file(folder / "report.pdf", "previous export");
  // text_from_child runs this lambda and hands back its text, so the file-size limit set inside
  // applies there.
  const std::string outcome = testing::text_from_child([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the 8-byte limit fails with EFBIG (os error 27) instead
    // of killing the process.
    const rlimit limit{8, 8};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ExportStreams exports;
    auto token = exports.begin(folder / "report.pdf");
    if (!token) return token.error().message();
    // Sixteen base64 characters decode to 12 bytes, more than the 8-byte limit allows.
    auto appended = exports.append(*token, "TWFuTWFuTWFuTWFu");
    if (appended) return std::string("appended");
    auto finished = exports.finish(*token);
    return appended.error().message() + " | " + (finished ? std::string("finished") : finished.error().message());
  });
  // A failed write ends the export: finish no longer knows the token, which is "export-1", the
  // first token of a fresh ExportStreams.
  EXPECT_EQ(outcome, "Failed to write file: File too large (os error 27) | No export in progress: export-1");
  EXPECT_EQ(read_file(folder / "report.pdf"), "previous export");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"report.pdf"});
}

TEST(ExportStreams, FailedFinishRemovesTheTemporary) {
  ScratchFolder folder;
  ExportStreams exports;
  const std::string token = must_begin(exports, folder / "batch.csv");
  ASSERT_TRUE(exports.append(token, "TWFu"));
  // A folder put in the destination's place meanwhile cannot be replaced by a file.
  std::filesystem::create_directory(folder / "batch.csv");
  auto finished = exports.finish(token);
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().message(), "Failed to write file: Is a directory (os error 21)");
  // The failed finish removed its temporary, leaving only the directory.
  EXPECT_EQ(folder.names(), std::vector<std::string>{"batch.csv"});
  EXPECT_TRUE(std::filesystem::is_directory(folder / "batch.csv"));
}

struct BeginFailure {
  const char* name;
  const char* target;  // in a scratch folder holding "dir/" and "kept.pdf"
  const char* error;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BeginFailure& value, std::ostream* out) { *out << value.name; }

// Each target fails at begin for a different reason: a missing parent folder, a directory at the
// path, and a regular file used as a parent folder.
const BeginFailure kBeginFailures[] = {
    {"MissingFolder", "missing/batch.pdf", "Failed to create file: No such file or directory (os error 2)"},
    {"FolderInPlace", "dir", "Failed to create file: Is a directory (os error 21)"},
    {"FileAsFolder", "kept.pdf/batch.pdf", "Failed to create file: Not a directory (os error 20)"},
};

class ExportStreamsBegin : public ::testing::TestWithParam<BeginFailure> {};

TEST_P(ExportStreamsBegin, ReportsAndLeavesNothing) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder / "dir");
  write_file(folder / "kept.pdf", "kept");
  ExportStreams exports;
  auto token = exports.begin(folder / GetParam().target);
  ASSERT_FALSE(token);
  EXPECT_EQ(token.error().message(), GetParam().error);
  // A failed begin leaves the folder exactly as it was set up.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"dir", "kept.pdf"}));
}

INSTANTIATE_TEST_SUITE_P(Table, ExportStreamsBegin, ::testing::ValuesIn(kBeginFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExportStreams, DeviceIsRefusedInsteadOfReplaced) {
  ExportStreams exports;
  // The destination is a device, and begin refuses it with EOPNOTSUPP (os error 95) rather than
  // putting a regular file in its place.
  auto token = exports.begin("/dev/null");
  ASSERT_FALSE(token);
  EXPECT_EQ(token.error().message(), "Failed to create file: Operation not supported (os error 95)");
}

TEST(ExportStreams, ReplacementKeepsTheOldPermissionsAndALinkStays) {
  ScratchFolder folder;
  write_file(folder / "report.pdf", "old");
  ::chmod((folder / "report.pdf").c_str(), 0640);
  std::filesystem::create_symlink(folder / "report.pdf", folder / "link.pdf");
  ExportStreams exports;
  // The export goes through the link; after finish the link is still a link and its target holds
  // the new bytes.
  const std::string token = must_begin(exports, folder / "link.pdf");
  ASSERT_TRUE(exports.append(token, "TWFu"));
  ASSERT_TRUE(exports.finish(token));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.pdf"));
  EXPECT_EQ(read_file(folder / "report.pdf"), "Man");
  EXPECT_EQ(testing::permission_bits(folder / "report.pdf"), 0640u);
}

// A file written whole (save_png) and a file streamed in pieces follow one
// set of rules for what lies at and beside the destination.
Result<void> streamed(const std::string& path, std::string_view data_base64) {
  // Does in one call what save_png does, returning the first error among begin, append and finish;
  // after a failed append the export is dropped when exports goes out of scope.
  ExportStreams exports;
  auto token = exports.begin(path);
  if (!token) return std::move(token).error();
  if (auto appended = exports.append(*token, data_base64); !appended) return appended;
  return exports.finish(*token);
}

struct ExportWriter {
  const char* name;
  Result<void> (*write)(const std::string& path, std::string_view data_base64);
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ExportWriter& value, std::ostream* out) { *out << value.name; }

// Each EveryExport test runs once for the whole writer and once for the streamed one.
const ExportWriter kWriters[] = {{"Whole", save_png}, {"Streamed", streamed}};

class EveryExport : public ::testing::TestWithParam<ExportWriter> {};

TEST_P(EveryExport, DanglingLinkCreatesTheFileItNamesAndStays) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder / "reports");
  // The link's relative target resolves against the link's own folder and does not exist yet;
  // writing through the link must create it and keep the link.
  std::filesystem::create_symlink("reports/latest.pdf", folder / "link.pdf");
  ASSERT_TRUE(GetParam().write(folder / "link.pdf", "TWFu"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.pdf"));
  EXPECT_EQ(read_file(folder / "reports/latest.pdf"), "Man");
}

TEST_P(EveryExport, RemovesTheTemporaryFilesOfKilledExportsToTheSameName) {
  ScratchFolder folder;
  // Leftovers named after the destination in both temporary forms are removed by the next write to
  // it, while another destination's leftover is kept.
  const std::vector<std::string> kLeft = {".report.pdf.Xq3v9Z.part", ".report.pdf.482913-0.tmp"};
  const std::vector<std::string> kKept = {".other.pdf.Xq3v9Z.part", "report.pdf"};
  for (const std::string& name : kLeft) write_file(folder / name, "left by a killed export");
  write_file(folder / ".other.pdf.Xq3v9Z.part", "another destination's");
  ASSERT_TRUE(GetParam().write(folder / "report.pdf", "TWFu"));
  EXPECT_EQ(folder.names(), kKept);
}

INSTANTIATE_TEST_SUITE_P(Table, EveryExport, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExportStreams, ExportKilledPartWayLeavesNothingTheNextOneKeeps) {
  ScratchFolder folder;
  write_file(folder / "report.pdf", "previous export");
  for (int round = 0; round < 3; ++round) {
    // Each round forks a child that begins, appends and then kills itself with SIGKILL, so no
    // abort or destructor runs in it.
    const pid_t child = ::fork();
    if (child == 0) {
      ExportStreams exports;
      auto token = exports.begin(folder / "report.pdf");
      if (token) (void)exports.append(*token, "TWFuTWFu");
      ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Confirms the child died by the signal rather than exiting.
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  EXPECT_EQ(read_file(folder / "report.pdf"), "previous export");
  ExportStreams exports;
  const std::string token = must_begin(exports, folder / "report.pdf");
  ASSERT_TRUE(exports.append(token, "TWFu"));
  ASSERT_TRUE(exports.finish(token));
  EXPECT_EQ(read_file(folder / "report.pdf"), "Man");
  // After the next export finishes, only the destination is left, so the killed rounds'
  // temporaries were never visible or were removed by this export.
  EXPECT_EQ(folder.names(), std::vector<std::string>{"report.pdf"});
}

}  // namespace
}  // namespace traceloom::core
