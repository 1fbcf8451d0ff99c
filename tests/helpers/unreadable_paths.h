// A folder of traces that a walk cannot wholly read, as a hostile archive
// holds them: a folder the user may not enter, a folder nested past the
// longest path the system takes, and a symbolic link that leads to itself.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/helpers/test_support.h"

namespace traceloom::testing {

// Each folder of the nest is named by 200 of this letter.
inline const std::string kDeepFolderName(200, 'd');

// Fills `root` (which exists) with:
//   a-deep/dd…/dd…/…/deep.sor   folders nested until the path passes PATH_MAX
//   b-locked/inside.sor         a folder its owner may not read or enter
//   c-loop                      a symbolic link to itself
//   d-good.sor                  `trace`, readable
// Run it as the user the test means: permissions do not bind root.
inline void make_unreadable_archive(const std::string& root, const std::string& trace) {
  namespace fs = std::filesystem;
  fs::create_directory(root + "/a-deep");
  // Built relative to an open folder, since the whole path is too long to name.
  int folder = ::open((root + "/a-deep").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (std::size_t length = root.size(); length <= PATH_MAX && folder >= 0;
       length += kDeepFolderName.size() + 1) {
    ::mkdirat(folder, kDeepFolderName.c_str(), 0755);
    const int inner = ::openat(folder, kDeepFolderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(folder);
    folder = inner;
  }
  if (folder >= 0) {
    const int file = ::openat(folder, "deep.sor", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (file >= 0) {
      [[maybe_unused]] const ssize_t written = ::write(file, trace.data(), trace.size());
      ::close(file);
    }
    ::close(folder);
  }
  fs::create_directory(root + "/b-locked");
  write_file(root + "/b-locked/inside.sor", trace);
  ::chmod((root + "/b-locked").c_str(), 0);
  fs::create_symlink("c-loop", root + "/c-loop");
  write_file(root + "/d-good.sor", trace);
}

// A scratch folder that may hold paths past PATH_MAX, which only a removal
// that walks by open folders (rm's) can take away.
class DeepScratchFolder : public ScratchFolder {
 public:
  DeepScratchFolder() = default;
  DeepScratchFolder(const DeepScratchFolder&) = delete;
  DeepScratchFolder& operator=(const DeepScratchFolder&) = delete;
  ~DeepScratchFolder() {
    const std::string command = "rm -rf '" + path().string() + "'";
    [[maybe_unused]] const int status = std::system(command.c_str());
  }
};

}  // namespace traceloom::testing
