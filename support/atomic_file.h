// Replacing a file's content so that a failure part-way loses nothing, by the
// rules of temporary_file.h: the bytes are written to a temporary file beside
// the target and renamed over it, links followed, old permission bits kept.
// An existing file whose folder takes no new file is never written in place:
// the save fails and the file keeps its content. A device (such as /dev/null)
// or a named pipe is written straight into; a pipe that no one reads, or that
// stops taking bytes for seconds, fails instead of holding the caller.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "support/result.h"
#include "support/temporary_file.h"

namespace traceloom {

// An Error's message is one of `texts`; its detail is the system's
// description, e.g. "Permission denied (os error 13)".
Result<void> replace_file(const std::string& path, std::span<const std::byte> bytes,
                          const WriteFailureTexts& texts);

}  // namespace traceloom
