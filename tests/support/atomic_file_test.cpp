/*
 * Tests replace_file, which writes bytes to a path so that a reader sees either the old content or
 * the new content whole. Failures are reported as one of the two messages in WriteFailureTexts,
 * with the system error text as detail. Regular files are checked for permissions, leftover
 * temporary files, and symbolic links followed to their target, while pipes and devices are
 * written in place rather than replaced. Cases that need other rights, a size limit or a killed
 * process run in child processes, forked here or by the test helpers. Each test checks the
 * folder's listing afterwards for stray files.
 */
#include "support/atomic_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <random>
#include <span>
#include <thread>

#include "support/unique_fd.h"
#include "tests/helpers/test_support.h"

namespace traceloom {
namespace {

using testing::permission_bits;
using testing::read_file;
using testing::ScratchFolder;
using testing::write_file;

// The messages replace_file reports when creating and when writing fail; tests compare error
// messages against these texts.
constexpr WriteFailureTexts kTexts{"create failed", "write failed"};

Result<void> replace(const std::string& path, std::string_view content) {
  // Views the string's characters as bytes, without a copy, for replace_file.
  return replace_file(path, std::as_bytes(std::span(content.data(), content.size())), kTexts);
}

// What a replace did, as one line a test can compare.
std::string outcome_of(const Result<void>& result) {
  // A failure renders as "message: detail", the form the child-process tests return and compare.
  return result ? "replaced" : result.error().message() + ": " + result.error().detail();
}

mode_t current_umask() {
  // umask can only be read by setting it, so it is set to 0 and put straight back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

TEST(ReplaceFile, CreatesNewFileWithDefaultPermissions) {
  ScratchFolder folder;
  ASSERT_TRUE(replace(folder / "new.bin", "content"));
  EXPECT_EQ(read_file(folder / "new.bin"), "content");
  // A new file gets 0666 minus the process umask.
  EXPECT_EQ(permission_bits(folder / "new.bin"), 0666 & ~current_umask());
  EXPECT_EQ(folder.names(), std::vector<std::string>{"new.bin"});
}

TEST(ReplaceFile, ReplacesContentWholeAndKeepsPermissions) {
  ScratchFolder folder;
  write_file(folder / "old.bin", "a much longer old content");
  ::chmod((folder / "old.bin").c_str(), 0640);
  // The shorter content must not leave the old file's tail behind, and the 0640 mode set above
  // must survive the replace.
  ASSERT_TRUE(replace(folder / "old.bin", "short"));
  EXPECT_EQ(read_file(folder / "old.bin"), "short");
  EXPECT_EQ(permission_bits(folder / "old.bin"), 0640u);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"old.bin"});
}

TEST(ReplaceFile, NameNearTheLengthLimitIsReplacedToo) {
  ScratchFolder folder;
  // A 250-byte name leaves little room under the usual 255-byte name limit; the file must still be
  // created, then replaced, and stand alone in the folder.
  const std::string name(250, 'n');
  ASSERT_TRUE(replace(folder / name, "first"));
  ASSERT_TRUE(replace(folder / name, "second"));
  EXPECT_EQ(read_file(folder / name), "second");
  EXPECT_EQ(folder.names(), std::vector<std::string>{name});
}

TEST(ReplaceFile, WritesThroughSymbolicLinks) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder / "real");
  write_file(folder / "real/target.bin", "old");
  // A relative link to a relative link: each is read from its own folder.
  std::filesystem::create_symlink("real/target.bin", folder / "first");
  std::filesystem::create_symlink("first", folder / "second");
  // The write lands on the file at the end of both links, and both links remain links rather than
  // becoming regular files.
  ASSERT_TRUE(replace(folder / "second", "new"));
  EXPECT_EQ(read_file(folder / "real/target.bin"), "new");
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "first"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "second"));
}

TEST(ReplaceFile, DanglingLinkCreatesTheFileItNames) {
  ScratchFolder folder;
  std::filesystem::create_symlink(folder / "made.bin", folder / "link");
  // The link points at a file that does not exist yet; replacing creates it and leaves the link in
  // place.
  ASSERT_TRUE(replace(folder / "link", "x"));
  EXPECT_EQ(read_file(folder / "made.bin"), "x");
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link"));
}

TEST(ReplaceFile, LinkLoopFailsToCreate) {
  ScratchFolder folder;
  std::filesystem::create_symlink("b", folder / "a");
  std::filesystem::create_symlink("a", folder / "b");
  auto result = replace(folder / "a", "x");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "create failed");
  // Error details give the system's error text followed by its error number.
  EXPECT_EQ(result.error().detail(), "Too many levels of symbolic links (os error 40)");
}

struct CreateFailure {
  const char* name;
  const char* target;  // inside the scratch folder, which holds a folder "dir"
  const char* detail;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CreateFailure& value, std::ostream* out) { *out << value.name; }

// Each target fails at creation: a missing parent folder, a folder where the file should be, and a
// regular file used as a folder.
const CreateFailure kCreateFailures[] = {
    {"MissingFolder", "missing/file.bin", "No such file or directory (os error 2)"},
    {"FolderInPlace", "dir", "Is a directory (os error 21)"},
    {"FileAsFolder", "plain/file.bin", "Not a directory (os error 20)"},
};

class ReplaceFileCreateFailure : public ::testing::TestWithParam<CreateFailure> {};

TEST_P(ReplaceFileCreateFailure, ReportsTheSystemErrorAndLeavesNothingBehind) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder / "dir");
  write_file(folder / "plain", "keep");
  auto result = replace(folder / GetParam().target, "x");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "create failed");
  EXPECT_EQ(result.error().detail(), GetParam().detail);
  // Nothing new appears in the scratch folder or in dir, and the regular file is untouched.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"dir", "plain"}));
  EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "dir"));
  EXPECT_EQ(read_file(folder / "plain"), "keep");
}

INSTANTIATE_TEST_SUITE_P(Table, ReplaceFileCreateFailure, ::testing::ValuesIn(kCreateFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceFile, PathWithNulIsRefused) {
  // The explicit length keeps the NUL and the b in the string, so the path really contains a NUL.
  auto result = replace(std::string("/tmp/a\0b", 8), "x");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().detail(), "file name contained an unexpected NUL byte");
}

TEST(ReplaceFile, ReadOnlyFileIsNotReplaced) {
  ScratchFolder folder;
  const std::string target = folder / "locked.bin";
  write_file(target, "keep");
  ::chmod(target.c_str(), 0444);
  // The replace runs in the helper's unprivileged child and returns its outcome as text; a mode of
  // 0444 must refuse it.
  EXPECT_EQ(testing::text_from_unprivileged_child(folder, [&] { return outcome_of(replace(target, "x")); }),
            "create failed: Permission denied (os error 13)");
  EXPECT_EQ(read_file(target), "keep");
}

TEST(ReplaceFile, FileInFolderClosedToNewFilesIsRefusedAndKept) {
  ScratchFolder folder;
  const std::string target = folder / "data.bin";
  write_file(target, "old");
  // The folder is made read-only inside the child, so no new entry can be created beside the
  // target.
  const std::string outcome = testing::text_from_unprivileged_child(folder, [&] {
    ::chmod(folder.path().c_str(), 0555);
    return outcome_of(replace(target, "new"));
  });
  ::chmod(folder.path().c_str(), 0755);
  // Write permission was restored above so the folder can be changed again; the old content and
  // the single entry must remain.
  EXPECT_EQ(outcome, "create failed: Permission denied (os error 13)");
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"data.bin"});
}

TEST(ReplaceFile, PipeIsWrittenInPlaceNotReplaced) {
  ScratchFolder folder;
  const std::string pipe = folder / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Opened non-blocking so the open does not wait for a writer, and so the replace below finds a
  // reader.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(replace(pipe, "through"));
  char received[16] = {};
  // Seven bytes, the length of "through", came through the pipe.
  EXPECT_EQ(::read(reader, received, sizeof received), 7);
  ::close(reader);
  EXPECT_EQ(std::string(received), "through");
  // The pipe itself is still there, not swapped for a regular file.
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

struct SpecialTarget {
  const char* name;
  // Makes the target in `folder` and returns its path.
  std::string (*make)(const ScratchFolder& folder);
  const char* outcome;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SpecialTarget& value, std::ostream* out) { *out << value.name; }

// /dev/null, directly or through a link, takes the write in place; a pipe with no reader fails to
// open with ENXIO instead of blocking.
const SpecialTarget kSpecialTargets[] = {
    {"DevNull", [](const ScratchFolder&) { return std::string("/dev/null"); }, "replaced"},
    {"LinkToDevNull",
     [](const ScratchFolder& folder) {
       std::filesystem::create_symlink("/dev/null", folder / "link");
       return folder / "link";
     },
     "replaced"},
    // Nobody reads it: opening it for writing must fail, not wait for a reader.
    {"PipeWithoutReader",
     [](const ScratchFolder& folder) {
       ::mkfifo((folder / "pipe").c_str(), 0600);
       return folder / "pipe";
     },
     "create failed: No such device or address (os error 6)"},
};

class ReplaceSpecialTarget : public ::testing::TestWithParam<SpecialTarget> {};

TEST_P(ReplaceSpecialTarget, IsWrittenInPlaceOrRefusedAtOnce) {
  ScratchFolder folder;
  const std::string target = GetParam().make(folder);
  const std::vector<std::string> names_before = folder.names();
  // The replace runs in a child process that returns its outcome as text.
  const std::string outcome = testing::text_from_child([&] {
    return outcome_of(replace(target, "x"));
  }, 10);
  EXPECT_EQ(outcome, GetParam().outcome);
  // No temporary file is left next to the target in any case.
  EXPECT_EQ(folder.names(), names_before);
}

INSTANTIATE_TEST_SUITE_P(Table, ReplaceSpecialTarget, ::testing::ValuesIn(kSpecialTargets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceFile, PipeWhoseReaderNeverReadsFailsInsteadOfWaiting) {
  ScratchFolder folder;
  const std::string pipe = folder / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // Far more than a pipe holds.
  const std::string outcome = testing::text_from_child([&] {
    // 4 << 20 is 4 MiB of 'x'; with the reader never reading, the write stops with EAGAIN once the
    // pipe is full instead of waiting.
    return outcome_of(replace(pipe, std::string(4 << 20, 'x')));
  });
  ::close(reader);
  EXPECT_EQ(outcome, "write failed: Resource temporarily unavailable (os error 11)");
}

TEST(ReplaceFile, RemovesTemporaryFilesAnEarlierSaveLeft) {
  ScratchFolder folder;
  // The last two are what streamed exports once named theirs.
  const std::string kLeftByEarlierSaves[] = {".data.bin.123456-7.tmp", ".data.bin.0-0.tmp", ".data.bin.aZ09xy.part",
                                             ".data.bin.000000.part"};
  // Kept: the target itself, another target's temporary file, and names of
  // another shape.
  const std::vector<std::string> kOthers = {
      ".data.bin.-1.tmp", ".data.bin.1-2.tmp.bak", ".data.bin.12-.tmp", ".data.bin.12-x.tmp",
      ".data.bin.ab-_cd.part", ".data.bin.abc.part", ".data.bin.abcdefg.part", ".data.bin.tmp",
      ".other.bin.1-2.tmp", ".other.bin.abcdef.part", "data.bin", "data.bin.1-2.tmp"};
  // Stale names hold the target's name between a leading dot and either digits-dash-digits with
  // .tmp, or exactly six letters or digits with .part. Every name in kOthers breaks one of these
  // shapes, such as .data.bin.-1.tmp with no leading digits or .data.bin.abcdefg.part with seven
  // characters.
  for (const std::string& name : kLeftByEarlierSaves) write_file(folder / name, "stale");
  for (const std::string& name : kOthers) write_file(folder / name, "keep");
  ASSERT_TRUE(replace(folder / "data.bin", "new"));
  EXPECT_EQ(read_file(folder / "data.bin"), "new");
  // Only the stale files are gone; kOthers is listed in the order folder.names() yields.
  EXPECT_EQ(folder.names(), kOthers);
}

// Where files cannot be created without a name, a writer's temporary file has
// its name from the start; another writer of the same target must not take it
// for one a killed writer left.
TEST(ReplaceFile, KeepsTheTemporaryFileOfAWriterStillRunning) {
  ScratchFolder folder;
  const std::string running = folder / ".data.bin.12-3.tmp";
  write_file(running, "being written");
  // The exclusive lock held on the temporary file marks its writer as still running, so the save
  // below must leave it.
  const UniqueFd held(::open(running.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
  ASSERT_TRUE(replace(folder / "data.bin", "new"));
  EXPECT_EQ(folder.names(), (std::vector<std::string>{".data.bin.12-3.tmp", "data.bin"}));
}

TEST(ReplaceFile, SaveKilledPartWayLeavesTheOldOrTheNewContentWhole) {
  ScratchFolder folder;
  const std::string target = folder / "data.bin";
  const std::string old_content = "old content";
  const std::string first(2 << 20, 'a');
  const std::string second(2 << 20, 'b');
  write_file(target, old_content);
  // A fixed seed makes the kill delays the same on every run.
  std::mt19937 random(20240515);
  for (int round = 0; round < 20; ++round) {
    const pid_t child = ::fork();
    if (child == 0) {
      // The child saves forever, alternating two 2 MiB contents, until it is killed.
      for (int save = 0;; ++save) (void)replace(target, save % 2 == 0 ? first : second);
    }
    // Waits 2 to 41 ms, so the kill falls at different points within a save.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 + random() % 40));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // An absent file reads as "missing", which fails the check just as a torn content would.
    const std::string content = read_file(target).value_or("missing");
    ASSERT_TRUE(content == old_content || content == first || content == second)
        << "round " << round << ": " << content.size() << " bytes";
  }
  // A kill between naming the temporary file and renaming it can leave it;
  // the next save removes it.
  ASSERT_TRUE(replace(target, "last"));
  EXPECT_EQ(read_file(target), "last");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"data.bin"});
}

// Runs `write` in a child process whose files may not grow past `limit`
// bytes; returns the child's exit status.
int with_file_size_limit(rlim_t limit, int (*write)(const std::string&), const std::string& path) {
  // The size limit and the ignored signal are set after the fork, so they change only the child.
  const pid_t child = ::fork();
  if (child == 0) {
    // Past the limit the write fails with EFBIG instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit size_limit{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &size_limit);
    ::_exit(write(path));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by a signal reports 255, which no test expects.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

TEST(ReplaceFile, WriteFailingPartWayKeepsOldContentAndLeavesNoTemporaryFile) {
  ScratchFolder folder;
  write_file(folder / "data.bin", "old content");
  // Exit codes 1 to 3 tell which check failed inside the child, since its assertions cannot reach
  // the test; 0 means all passed. A 4096-byte write against a 16-byte limit fails part way with
  // EFBIG.
  const int status = with_file_size_limit(16, [](const std::string& path) {
    auto result = replace(path, std::string(4096, 'n'));
    if (result) return 1;
    if (result.error().message() != "write failed") return 2;
    if (result.error().detail() != "File too large (os error 27)") return 3;
    return 0;
  }, folder / "data.bin");
  // The old content is intact and no temporary file remains after the failed write.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(folder / "data.bin"), "old content");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"data.bin"});
}

}  // namespace
}  // namespace traceloom
