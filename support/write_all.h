// Writing a whole buffer to a file descriptor.
#pragma once

#include <cstddef>
#include <span>

namespace traceloom {

// Writes every byte, retrying short writes and interrupted calls, and waiting
// while a non-blocking pipe or device is full. A pipe or device that takes no
// bytes for five seconds is given up (EAGAIN): a reader that never reads must
// not hold the caller for ever. Returns 0 or an errno value.
int write_all(int fd, std::span<const std::byte> bytes);

}  // namespace traceloom
