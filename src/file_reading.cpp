/*
 * Reads a whole file with POSIX open and read, reporting open failures and read failures under the
 * caller's separate texts with the system's description.
 */
#include "src/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "src/os_error.h"
#include "src/unique_fd.h"

namespace traceloom {

Result<std::string> read_whole_file(const std::string& path, const ReadFailureTexts& texts) {
  // An embedded NUL would cut c_str() short and open a different path.
  if (path.find('\0') != std::string::npos) return Error(texts.open_failed, kPathHasNul);
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return Error(texts.open_failed, describe_os_error(errno));

  std::string bytes;
  struct stat info {};
  // The size is only a reserve hint; an irregular or empty-sized file is still read until end of
  // file.
  if (::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  }
  char chunk[64 * 1024];
  while (true) {
    const ssize_t count = ::read(file.get(), chunk, sizeof chunk);
    if (count == 0) return bytes;
    if (count < 0) {
      // An interrupted read is retried, not reported.
      if (errno == EINTR) continue;
      return Error(texts.read_failed, describe_os_error(errno));
    }
    bytes.append(chunk, static_cast<std::size_t>(count));
  }
}

}  // namespace traceloom
