/*
 * Pushes a whole span through write, dropping each written count from its front; EINTR retries,
 * EAGAIN waits on poll, and any other errno ends the loop and is returned.
 */
#include "support/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace traceloom {
namespace {

constexpr int kStallLimitMilliseconds = 5000;

}  // namespace

int write_all(int fd, std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count >= 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(count));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return errno;
    pollfd writable{fd, POLLOUT, 0};
    const int ready = ::poll(&writable, 1, kStallLimitMilliseconds);
    // Zero ready descriptors means the stall limit passed with no room freed.
    if (ready == 0) return EAGAIN;
    if (ready < 0 && errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace traceloom
