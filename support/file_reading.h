// Reading a whole file, telling a file that cannot be opened from one that
// cannot be read (a directory, a device, a pipe, an I/O error, too many bytes).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "support/result.h"

namespace traceloom {

// The caller's fixed texts for the two ways reading can fail.
struct ReadFailureTexts {
  const char* open_failed;
  const char* read_failed;
  // When set, a file that exists but cannot be opened says why after the
  // text ("<open_failed>: Permission denied", see os_error_reason); a missing
  // file keeps the bare text.
  bool open_failure_says_why = false;
};

// The most bytes a caller takes from one file, and its text for a file past
// that.
struct SizeLimit {
  std::size_t max_bytes;
  const char* too_large;
};

// The file's bytes. Only a regular file is read: a directory, a device, a
// named pipe or a socket is refused before any byte is read, so no path can
// block the caller or feed it endlessly. A file whose size is past `limit` is
// refused before reading, and so is one that grows past it while being read.
// An Error's message is one of `texts` (or the limit's text); its detail holds
// the system's description or names the kind of file found.
Result<std::string> read_whole_file(const std::string& path, const ReadFailureTexts& texts,
                                    std::optional<SizeLimit> limit);

}  // namespace traceloom
