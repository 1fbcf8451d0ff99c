/*
 * Checks read_whole_file, which reads a path into a string or fails with a message and detail
 * built from ReadFailureTexts, and refuses content beyond an optional SizeLimit. Each table case
 * builds its file in a fresh ScratchFolder and reads it with a 16-byte limit. The test then
 * compares either the content or the message and detail. Regular files up to the limit are read.
 * Oversized, missing and non-regular paths fail: directories, pipes, devices, links to devices and
 * sockets. Permission cases run in an unprivileged child so that a privileged runner still meets
 * the refusal.
 */
#include "support/file_reading.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "tests/helpers/test_support.h"

namespace traceloom {
namespace {

using testing::ScratchFolder;
using testing::write_file;

// Two fields only, so reasons for open failures go to detail() while message() stays "open
// failed".
constexpr ReadFailureTexts kTexts{"open failed", "read failed"};
// Sixteen bytes keeps the boundary cases small: 16 'x' are read and 17 are refused with "at least
// 17 bytes, more than 16".
constexpr std::size_t kLimit = 16;
constexpr SizeLimit kSixteenBytes{kLimit, "too large"};

struct ReadCase {
  const char* name;
  // Makes the file in `folder` and returns the path to read.
  std::string (*make)(const ScratchFolder& folder);
  const char* content;  // what is read, or nullptr for a failure
  const char* message;
  // A null detail leaves the detail unchecked, for cases where the size seen when the limit trips
  // is not fixed.
  const char* detail;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ReadCase& value, std::ostream* out) { *out << value.name; }

// Writes under the fixed name "file"; each case gets its own folder, so the name cannot clash.
std::string file_of(const ScratchFolder& folder, const std::string& content) {
  write_file(folder / "file", content);
  return folder / "file";
}

// Extends an empty file to the given size without writing the bytes, so the size check can be met
// without storing gigabytes.
std::string sparse_file(const ScratchFolder& folder, std::uintmax_t size) {
  write_file(folder / "sparse", "");
  std::filesystem::resize_file(folder / "sparse", size);
  return folder / "sparse";
}

// Creates a FIFO with owner read and write permission and never attaches a writer.
std::string named_pipe(const ScratchFolder& folder) {
  ::mkfifo((folder / "pipe").c_str(), 0600);
  return folder / "pipe";
}

std::string socket_file(const ScratchFolder& folder) {
  const std::string path = folder / "socket";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies at most sizeof sun_path minus one bytes, so the last byte of the zero-filled address
  // stays as the terminator.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  // Binding a Unix socket to the path is what creates the socket file the case then reads.
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::close(listener);  // the socket file stays
  return path;
}

std::string link_to_device(const ScratchFolder& folder) {
  // The expected detail names a character device, so the type check looks at what the link
  // resolves to, not at the link itself.
  std::filesystem::create_symlink("/dev/urandom", folder / "link");
  return folder / "link";
}

// A non-null content marks a case that must succeed; failing cases give the expected message and
// detail instead.
const ReadCase kReadCases[] = {
    {"RegularFile", [](const ScratchFolder& f) { return file_of(f, "content"); }, "content", "", ""},
    {"EmptyFile", [](const ScratchFolder& f) { return file_of(f, ""); }, "", "", ""},
    {"AtTheLimit", [](const ScratchFolder& f) { return file_of(f, std::string(kLimit, 'x')); },
     "xxxxxxxxxxxxxxxx", "", ""},
    {"OneByteOverTheLimit", [](const ScratchFolder& f) { return file_of(f, std::string(kLimit + 1, 'x')); },
     nullptr, "too large", "at least 17 bytes, more than 16"},
    // Refused from its size: reading it would take gigabytes.
    {"SparseFileOfTwoGigabytes", [](const ScratchFolder& f) { return sparse_file(f, 2ull << 30); },
     nullptr, "too large", "at least 2147483648 bytes, more than 16"},
    // Reports no size at all, so only the bound kept while reading stops it.
    {"GrowsPastTheLimitWhileRead", [](const ScratchFolder&) { return std::string("/proc/self/status"); },
     nullptr, "too large", nullptr},
    {"Missing", [](const ScratchFolder& f) { return f / "missing"; },
     nullptr, "open failed", "No such file or directory (os error 2)"},
    {"Directory", [](const ScratchFolder& f) { return f.path().string(); },
     nullptr, "read failed", "the path names a directory, not a regular file"},
    // No writer: a blocking open would wait for one for ever.
    {"NamedPipe", named_pipe, nullptr, "read failed", "the path names a named pipe, not a regular file"},
    {"CharacterDevice", [](const ScratchFolder&) { return std::string("/dev/zero"); },
     nullptr, "read failed", "the path names a character device, not a regular file"},
    {"LinkToDevice", link_to_device,
     nullptr, "read failed", "the path names a character device, not a regular file"},
    {"Socket", socket_file, nullptr, "read failed", "the path names a socket, not a regular file"},
};

class ReadWholeFile : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadWholeFile, ReadsOnlyRegularFilesWithinTheLimit) {
  ScratchFolder folder;
  const std::string path = GetParam().make(folder);
  auto read = read_whole_file(path, kTexts, kSixteenBytes);
  // On an unexpected failure, the message and detail are printed to show why.
  if (GetParam().content != nullptr) {
    ASSERT_TRUE(read) << read.error().message() << ": " << read.error().detail();
    EXPECT_EQ(*read, GetParam().content);
    return;
  }
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message(), GetParam().message);
  // Only the /proc case leaves detail null, since the byte count at the moment of refusal can
  // vary.
  if (GetParam().detail != nullptr) {
    EXPECT_EQ(read.error().detail(), GetParam().detail);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ReadWholeFile, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadWholeFile, WithoutALimitReadsAFileOfAnySize) {
  ScratchFolder folder;
  // 200 KiB is far past kLimit, so passing std::nullopt lifts the bound for at least this size.
  const std::string content(200 * 1024, 'x');
  auto read = read_whole_file(file_of(folder, content), kTexts, std::nullopt);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, content);
}

TEST(ReadWholeFile, FileWithoutReadPermissionCannotBeOpened) {
  ScratchFolder folder;
  write_file(folder / "locked", "x");
  ::chmod((folder / "locked").c_str(), 0);
  const std::string path = folder / "locked";
  // A privileged process could open a mode-0 file anyway, so the read runs in an unprivileged
  // child whose result comes back as text.
  EXPECT_EQ(testing::text_from_unprivileged_child(folder, [&] {
              auto read = read_whole_file(path, kTexts, kSixteenBytes);
              return read ? std::string("read") : read.error().message() + ": " + read.error().detail();
            }),
            "open failed: Permission denied (os error 13)");
}

TEST(ReadWholeFile, SaysWhyAFileThatExistsCannotBeOpenedWhenAsked) {
  // The third field set to true folds the reason into message() itself, e.g. "open failed:
  // Permission denied", where kTexts leaves message() as "open failed" and puts the reason in
  // detail().
  constexpr ReadFailureTexts kSayingWhy{"open failed", "read failed", true};
  ScratchFolder folder;
  write_file(folder / "locked", "x");
  ::chmod((folder / "locked").c_str(), 0);
  // A link named "loop" pointing at itself, so opening it fails with a link-loop error.
  std::filesystem::create_symlink("loop", folder / "loop");
  const struct {
    std::string path;
    const char* message;
  } kCases[] = {
      {folder / "locked", "open failed: Permission denied"},
      {folder / "loop", "open failed: symbolic link loop"},
      {folder.path().string() + "/" + std::string(300, 'n'), "open failed: File name too long"},
      {folder / "missing", "open failed"},  // a missing file needs no reason
      {folder / "locked/inside", "open failed"},
  };
  // Permission, loop and over-long-name failures carry a reason, while a missing path and a path
  // through a regular file get the bare message.
  const std::string outcome = testing::text_from_unprivileged_child(folder, [&] {
    std::string messages;
    for (const auto& c : kCases) {
      auto read = read_whole_file(c.path, kSayingWhy, std::nullopt);
      messages += (read ? std::string("read") : read.error().message()) + "\n";
    }
    return messages;
  });
  // Built the same way as the child's text: each message followed by a newline.
  std::string expected;
  for (const auto& c : kCases) expected += std::string(c.message) + "\n";
  EXPECT_EQ(outcome, expected);
}

}  // namespace
}  // namespace traceloom
