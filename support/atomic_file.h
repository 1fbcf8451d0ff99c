// Replacing a file's content so that a failure part-way loses nothing.
//
// The new bytes go to a temporary file beside the target, which is flushed to
// disk and then renamed over the target: a full disk, a size limit or a crash
// leaves either the old content or the new, never a mix. The temporary file
// has no name while it is written where the file system allows, so a crash
// leaves nothing behind; any temporary file a crash did leave is removed by
// the next save of the same target. An existing file whose folder takes no new
// file is never written in place: the save fails and the file keeps its
// content. The replacement keeps the old file's permission bits; a new file
// gets read and write for everybody less the process's file-creation mask. A
// symbolic link is followed: the file it names is replaced, the link stays.
// A device (such as /dev/null) or a named pipe is written straight into; a
// pipe that no one reads, or that stops taking bytes for seconds, fails
// instead of holding the caller.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "support/result.h"

namespace traceloom {

// The caller's fixed texts for the two stages that can fail.
struct WriteFailureTexts {
  const char* create_failed;  // the target or its temporary file cannot be created (missing folder,
                              // no permission, a folder in its place, a pipe with no reader)
  const char* write_failed;   // writing, flushing or renaming failed
};

// An Error's message is one of `texts`; its detail is the system's
// description, e.g. "Permission denied (os error 13)".
Result<void> replace_file(const std::string& path, std::span<const std::byte> bytes,
                          const WriteFailureTexts& texts);

}  // namespace traceloom
