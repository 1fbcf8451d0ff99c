// The one way a file takes a target's place whole: its bytes go to a temporary
// file beside the target, which is flushed to disk and renamed over the target
// only once complete, so that a full disk, a size limit, a crash or a writer
// that gives up leaves either the old content or the new, never a mix. Saves
// written in one go and exports streamed over many calls share it, and with
// it these rules:
// - A symbolic link is followed, a dangling one too: the file it names is
//   written and the link stays.
// - The temporary file has no name while it is written where the file system
//   allows, so a crash leaves nothing behind, and gets its hidden name only
//   just before the rename; elsewhere it is hidden from the start as "." + the
//   target's name + "." + digits + "-" + digits + ".tmp".
// - Creating one removes the temporary files a killed writer left for the same
//   target (and the ".<name>.<6 letters or digits>.part" files that streamed
//   exports once left); one whose writer still runs is kept.
// - The replacement keeps an existing file's permission bits; a new file gets
//   read and write for everybody less the process's file-creation mask.
// - An existing file the process may not write is refused, as opening it for
//   writing would be, although the rename itself needs no such permission.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/result.h"
#include "support/unique_fd.h"

namespace traceloom {

// The caller's fixed texts for the two stages that can fail. An Error's
// message is one of them; its detail is the system's description, e.g.
// "Permission denied (os error 13)".
struct WriteFailureTexts {
  const char* create_failed;  // the target or its temporary file cannot be created (missing folder,
                              // no permission, a folder in its place, a pipe with no reader)
  const char* write_failed;   // writing, flushing or renaming failed
};

// What a write to a path lands on, its symbolic links followed.
struct WriteTarget {
  enum class Kind {
    absent,        // nothing there yet: a new file is made
    regular_file,  // replaced by a rename
    special_file,  // a device (such as /dev/null) or a named pipe: a rename would put a plain file
                   // in its place, so it can only be written into
  };
  std::string path;  // the path the links finally name
  Kind kind = Kind::absent;
  mode_t mode = 0;   // an existing file's permission bits
};

// Fails with `texts.create_failed` for a path holding a NUL, an empty path, a
// loop of links, a folder, a regular file the process may not write, or a
// path that cannot be looked up (a missing folder on the way, a file used as
// a folder).
[[nodiscard]] Result<WriteTarget> resolve_write_target(const std::string& path, const WriteFailureTexts& texts);

class TemporaryFile {
 public:
  // The temporary file of an absent or regular target, created in its folder
  // after its stale temporary files are removed, with the permission bits the
  // replacement keeps. Fails with `texts.create_failed`.
  [[nodiscard]] static Result<TemporaryFile> create(const WriteTarget& target, const WriteFailureTexts& texts);

  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&& other) noexcept;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  // Removes the file unless commit() put it in place.
  ~TemporaryFile();

  // Where the bytes are written.
  int fd() const { return file_.get(); }

  // Flushes the bytes to disk and renames the file over the target. Fails with
  // `texts.write_failed`; the target then stays as it was. Called once.
  [[nodiscard]] Result<void> commit();

 private:
  TemporaryFile(std::string target, const WriteFailureTexts& texts) : target_(std::move(target)), texts_(texts) {}

  // 0 or an errno value.
  int open_in_folder();
  int give_name();
  void remove();

  std::string target_;
  WriteFailureTexts texts_;
  UniqueFd file_;
  std::string path_;  // empty while the file has no name, and once it is renamed
};

}  // namespace traceloom
