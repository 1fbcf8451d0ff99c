#include "src/core/export_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "src/core/reveal.h"
#include "tests/helpers/test_support.h"

namespace traceloom::core {
namespace {

using testing::read_file;
using testing::ScratchFolder;
using testing::write_file;

TEST(SavePng, WritesDecodedBytesReplacingLongerContent) {
  ScratchFolder folder;
  write_file(folder / "report.png", "an older and much longer export");
  ASSERT_TRUE(save_png(folder / "report.png", "TWFu"));
  EXPECT_EQ(read_file(folder / "report.png"), "Man");
}

TEST(SavePng, EmptyDataLeavesAnEmptyFile) {
  ScratchFolder folder;
  write_file(folder / "old.csv", "old");
  // Empty data both truncates an existing file and creates a new empty one.
  ASSERT_TRUE(save_png(folder / "old.csv", ""));
  ASSERT_TRUE(save_png(folder / "new.csv", ""));
  EXPECT_EQ(read_file(folder / "old.csv"), "");
  EXPECT_EQ(read_file(folder / "new.csv"), "");
}

struct SaveFailure {
  const char* name;
  const char* target;  // in a scratch folder holding "dir/" and "keep.png"
  const char* data;
  const char* error;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SaveFailure& value, std::ostream* out) { *out << value.name; }

// The first three fail while decoding and the last two while creating the file; in every case
// "dir/" and "keep.png" must stay as they were. A data URL's prefix is not stripped, so it is
// refused as bad base64.
const SaveFailure kSaveFailures[] = {
    {"StrippedPadding", "keep.png", "TWE", "Invalid base64: Invalid padding"},
    {"LoneSymbol", "keep.png", "TWFuT", "Invalid base64: Encoded text cannot have a 6-bit remainder."},
    {"DataUrl", "new.png", "data:image/png;base64,TWFu", "Invalid base64: Invalid byte 58, offset 4."},
    {"MissingFolder", "missing/new.png", "TWFu", "Failed to create file: No such file or directory (os error 2)"},
    {"FolderInPlace", "dir", "TWFu", "Failed to create file: Is a directory (os error 21)"},
};

class SavePngFailure : public ::testing::TestWithParam<SaveFailure> {};

TEST_P(SavePngFailure, ReportsAndTouchesNoFile) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder / "dir");
  write_file(folder / "keep.png", "kept");
  auto saved = save_png(folder / GetParam().target, GetParam().data);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message(), GetParam().error);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"dir", "keep.png"}));
  EXPECT_EQ(read_file(folder / "keep.png"), "kept");
}

INSTANTIATE_TEST_SUITE_P(Table, SavePngFailure, ::testing::ValuesIn(kSaveFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SavePng, EmptyPathIsACreateFailureAndLeavesNothingInTheWorkingFolder) {
  ScratchFolder folder;
  const std::string outcome = testing::text_from_child([&] {
    if (::chdir(folder.path().c_str()) != 0) return std::string("no working folder");
    // An empty path fails like a missing file and creates nothing in the working folder.
    auto saved = save_png("", "TWFu");
    return saved ? std::string("saved") : saved.error().message();
  });
  EXPECT_EQ(outcome, "Failed to create file: No such file or directory (os error 2)");
  EXPECT_TRUE(folder.names().empty());
}

TEST(SavePng, WriteFailingPartWayKeepsTheOldExport) {
  ScratchFolder folder;
  write_file(folder / "report.png", "previous export");
  // The resource limit is set only in the forked child, which exits with 0 only when save_png
  // fails with exactly the too-large error.
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{8, 8};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto saved = save_png(folder / "report.png", "TWFuTWFuTWFuTWFu");
    ::_exit(!saved && saved.error().message() == "Failed to write file: File too large (os error 27)" ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // WIFEXITED rules out a child killed by SIGXFSZ before it could report.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(folder / "report.png"), "previous export");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"report.png"});
}

struct UriCase {
  const char* name;
  const char* path;
  const char* uri;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const UriCase& value, std::ostream* out) { *out << value.name; }

// Bytes outside the unreserved set and '/' become %XX with uppercase hex, one escape per UTF-8
// byte; shell characters are escaped too, so the URI stays a single argument.
const UriCase kUris[] = {
    {"Plain", "/home/u/report.png", "file:///home/u/report.png"},
    {"CommaAndSpace", "/tmp/a,b c.png", "file:///tmp/a%2Cb%20c.png"},
    {"Reserved", "/x/#?%&;=+$!'()*@[]:", "file:///x/%23%3F%25%26%3B%3D%2B%24%21%27%28%29%2A%40%5B%5D%3A"},
    {"Unreserved", "/a-b_c.d~e", "file:///a-b_c.d~e"},
    {"NonAscii", "/tmp/caf\xc3\xa9.png", "file:///tmp/caf%C3%A9.png"},
    {"ShellCharacters", "/tmp/$(rm -rf ~);`x`|y", "file:///tmp/%24%28rm%20-rf%20~%29%3B%60x%60%7Cy"},
};

class RevealUri : public ::testing::TestWithParam<UriCase> {};

TEST_P(RevealUri, MatchesTable) { EXPECT_EQ(file_uri(GetParam().path), GetParam().uri); }

INSTANTIATE_TEST_SUITE_P(Table, RevealUri, ::testing::ValuesIn(kUris),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RevealUri, RelativePathIsMadeAbsolute) {
  const std::string cwd = std::filesystem::current_path().string();
  // A relative path is resolved against the working folder before it is escaped.
  EXPECT_EQ(file_uri("r.png"), file_uri(cwd + "/r.png"));
}

TEST(RevealCommand, AsksTheFileManagerOverTheSessionBus) {
  // The escaped URI is the only argument that depends on the path; ShowItems also takes a startup
  // id, passed here as an empty string.
  EXPECT_EQ(reveal_command("/tmp/a,b.png"),
            (std::vector<std::string>{"dbus-send", "--session", "--dest=org.freedesktop.FileManager1",
                                      "--type=method_call", "/org/freedesktop/FileManager1",
                                      "org.freedesktop.FileManager1.ShowItems",
                                      "array:string:file:///tmp/a%2Cb.png", "string:"}));
}

// Points PATH at a folder of our own for the length of a test.
class RevealInFinder : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    // An unset PATH is saved as empty, and TearDown sets it back that way.
    saved_path_ = path ? path : "";
    ::setenv("PATH", folder_.path().c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

  ScratchFolder folder_;
  std::string saved_path_;
};

TEST_F(RevealInFinder, StartsTheRequestWithoutWaitingForIt) {
  const std::string log = folder_ / "arguments";
  // The stand-in answers late, so a reveal that waited would be slow.
  write_file(folder_ / "dbus-send",
             "#!/bin/sh\nsleep 1\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log + "'\n");
  ::chmod((folder_ / "dbus-send").c_str(), 0755);
  // The script sleeps 1 s before logging, so a call returning within 900 ms shows reveal_in_finder
  // does not wait for the tool.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(reveal_in_finder("/tmp/a b.png"));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
  // Polls up to 100 times at 50 ms (5 s in all) until the log ends with the last argument, since
  // the tool finishes after the call returns.
  for (int i = 0; i < 100 && !read_file(log).value_or("").ends_with("string:\n"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(read_file(log),
            "--session\n--dest=org.freedesktop.FileManager1\n--type=method_call\n"
            "/org/freedesktop/FileManager1\norg.freedesktop.FileManager1.ShowItems\n"
            "array:string:file:///tmp/a%20b.png\nstring:\n");
}

// PATH points at an empty folder, so dbus-send cannot be started, and the spawn error is returned
// rather than ignored.
TEST_F(RevealInFinder, ToolThatCannotStartIsReported) {
  auto revealed = reveal_in_finder("/tmp/x.png");
  ASSERT_FALSE(revealed);
  EXPECT_EQ(revealed.error().message(), "Failed to reveal in Finder: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace traceloom::core
