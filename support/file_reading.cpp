#include "support/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "support/os_error.h"
#include "support/unique_fd.h"

namespace traceloom {
namespace {

// What a path names when it is not a regular file, as the detail says it.
const char* kind_of_file(mode_t mode) {
  if (S_ISDIR(mode)) return "the path names a directory, not a regular file";
  if (S_ISFIFO(mode)) return "the path names a named pipe, not a regular file";
  if (S_ISCHR(mode)) return "the path names a character device, not a regular file";
  if (S_ISBLK(mode)) return "the path names a block device, not a regular file";
  if (S_ISSOCK(mode)) return "the path names a socket, not a regular file";
  return "the path names something other than a regular file";
}

}  // namespace

Result<std::string> read_whole_file(const std::string& path, const ReadFailureTexts& texts,
                                    std::optional<SizeLimit> limit) {
  if (path.find('\0') != std::string::npos) return Error(texts.open_failed, kPathHasNul);
  // Without O_NONBLOCK, opening a named pipe waits for a writer. A regular
  // file ignores the flag, so it can stay set for the reads below.
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!file) {
    const int error = errno;
    // A socket cannot be opened at all; it is still the wrong kind of file,
    // not a missing one.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
      return Error(texts.read_failed, kind_of_file(info.st_mode));
    }
    if (texts.open_failure_says_why && error != ENOENT && error != ENOTDIR) {
      return Error(std::string(texts.open_failed) + ": " + os_error_reason(error), describe_os_error(error));
    }
    return Error(texts.open_failed, describe_os_error(error));
  }

  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return Error(texts.read_failed, describe_os_error(errno));
  if (!S_ISREG(info.st_mode)) return Error(texts.read_failed, kind_of_file(info.st_mode));
  const SizeLimit bound =
      limit.value_or(SizeLimit{std::numeric_limits<std::size_t>::max(), texts.read_failed});
  const std::size_t max_bytes = bound.max_bytes;
  const auto too_large = [&](std::size_t seen) {
    return Error(bound.too_large, "at least " + std::to_string(seen) + " bytes, more than " +
                                      std::to_string(max_bytes));
  };
  const auto size = static_cast<std::size_t>(info.st_size);
  if (size > max_bytes) return too_large(size);

  std::string bytes;
  bytes.reserve(size);
  char chunk[64 * 1024];
  while (true) {
    const ssize_t count = ::read(file.get(), chunk, sizeof chunk);
    if (count == 0) return bytes;
    if (count < 0) {
      if (errno == EINTR) continue;
      return Error(texts.read_failed, describe_os_error(errno));
    }
    // The size seen by fstat binds nothing: the file may grow while it is
    // read, and some files (those of /proc) report no size at all.
    if (static_cast<std::size_t>(count) > max_bytes - bytes.size()) {
      return too_large(bytes.size() + static_cast<std::size_t>(count));
    }
    bytes.append(chunk, static_cast<std::size_t>(count));
  }
}

}  // namespace traceloom
