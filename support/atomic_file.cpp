#include "support/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <random>
#include <string_view>

#include "support/os_error.h"
#include "support/path_parts.h"
#include "support/unique_fd.h"
#include "support/write_all.h"

namespace traceloom {
namespace {

// The same limit the kernel puts on links followed in one lookup.
constexpr int kMaxLinkDepth = 40;

// The path a chain of symbolic links finally names (possibly a file that does
// not exist yet), or an errno value.
struct ResolvedTarget {
  std::string path;
  std::optional<struct stat> existing;  // absent when nothing is there yet
  int error = 0;
};

ResolvedTarget resolve_target(std::string path) {
  for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno == ENOENT) return {std::move(path), std::nullopt, 0};
      return {std::move(path), std::nullopt, errno};
    }
    if (!S_ISLNK(info.st_mode)) return {std::move(path), info, 0};
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096), '\0');
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return {std::move(path), std::nullopt, errno};
    link.resize(static_cast<std::size_t>(length));
    path = link.starts_with('/') ? link : parent_folder(path) + "/" + link;
  }
  return {std::move(path), std::nullopt, ELOOP};
}

// Temporary names are "." + the target's name + "." + digits + "-" + digits +
// ".tmp", hidden beside the target.
constexpr std::string_view kTemporarySuffix = ".tmp";

std::string temporary_name(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937 generator{std::random_device{}()};
  return parent_folder(target) + "/" + temporary_name_prefix(target) +
         std::to_string(generator() % 1000000) + "-" + std::to_string(counter++) +
         std::string(kTemporarySuffix);
}

bool is_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether `name` is one of the temporary names of a target whose names start
// with `prefix`.
bool is_temporary_name(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || !name.ends_with(kTemporarySuffix)) return false;
  name.remove_prefix(prefix.size());
  name.remove_suffix(kTemporarySuffix.size());
  const std::size_t dash = name.find('-');
  return dash != std::string_view::npos && is_digits(name.substr(0, dash)) &&
         is_digits(name.substr(dash + 1));
}

// Removes the temporary files of `target` that an earlier save left when it
// was killed between naming its temporary file and renaming it (or, where
// files cannot be created without a name, at any point of its writing).
// Whatever cannot be removed stays; the save goes on regardless.
void remove_stale_temporaries(const std::string& target) {
  DIR* folder = ::opendir(parent_folder(target).c_str());
  if (folder == nullptr) return;
  const std::string prefix = temporary_name_prefix(target);
  while (const dirent* entry = ::readdir(folder)) {
    if (is_temporary_name(entry->d_name, prefix)) ::unlinkat(::dirfd(folder), entry->d_name, 0);
  }
  ::closedir(folder);
}

// A file beside the target that becomes the target by a rename. Where the file
// system allows, it is created without a name, so a crash while it is written
// leaves nothing behind, and gets its hidden name only just before the
// rename; elsewhere it has its hidden name from the start. The named file is
// removed unless the rename consumed it.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  // Creates the file in the target's folder; 0 or an errno value.
  int create(const std::string& target) {
    file_ = UniqueFd(::open(parent_folder(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file_) return 0;
    // These say the file system (or the kernel) has no nameless files.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = temporary_name(target);
      file_ = UniqueFd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      if (file_) {
        path_ = std::move(name);
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }

  int fd() const { return file_.get(); }

  // Gives a nameless file its hidden name; 0 or an errno value.
  int name(const std::string& target) {
    if (!path_.empty()) return 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = temporary_name(target);
      const int error = link_as(name);
      if (error == EEXIST) continue;
      if (error != 0) return error;
      path_ = std::move(name);
      return 0;
    }
    return EEXIST;
  }

  int close() { return file_.close(); }

  // Renames the named file over the target; 0 or an errno value.
  int rename_over(const std::string& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
    path_.clear();
    return 0;
  }

 private:
  // Links the nameless file under `name`; 0 or an errno value.
  int link_as(const std::string& name) const {
    const std::string descriptor = "/proc/self/fd/" + std::to_string(file_.get());
    if (::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return 0;
    }
    // Without /proc, link the descriptor itself, which some kernels allow
    // only to privileged processes.
    if (errno != ENOENT) return errno;
    return ::linkat(file_.get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
  }

  UniqueFd file_;
  std::string path_;  // empty while the file has no name, and once it is renamed
};

class Writer {
 public:
  Writer(std::span<const std::byte> bytes, const WriteFailureTexts& texts)
      : bytes_(bytes), texts_(texts) {}

  Error create_failure(int error) const {
    return Error(texts_.create_failed, describe_os_error(error));
  }
  Error write_failure(int error) const {
    return Error(texts_.write_failed, describe_os_error(error));
  }

  // For targets that cannot take a replacement (a device such as /dev/null,
  // a named pipe): write straight into the target as it stands. Opening a
  // pipe that no one reads fails at once (ENXIO) instead of waiting.
  Result<void> write_in_place(const std::string& target) const {
    UniqueFd file(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file) return create_failure(errno);
    if (const int error = write_all(file.get(), bytes_)) return write_failure(error);
    if (const int error = file.close()) return write_failure(error);
    return Ok{};
  }

  // Writes a temporary file beside the target and renames it over the target.
  // `mode` is the existing target's permission bits, absent for a new file.
  // A target whose folder takes no new file is not touched.
  Result<void> write_replacement(const std::string& target, std::optional<mode_t> mode) const {
    remove_stale_temporaries(target);
    TemporaryFile temporary;
    if (const int error = temporary.create(target)) return create_failure(error);
    if (mode && ::fchmod(temporary.fd(), *mode) != 0) return write_failure(errno);
    if (const int error = write_all(temporary.fd(), bytes_)) return write_failure(error);
    if (::fsync(temporary.fd()) != 0) return write_failure(errno);
    if (const int error = temporary.name(target)) return write_failure(error);
    if (const int error = temporary.close()) return write_failure(error);
    if (const int error = temporary.rename_over(target)) return write_failure(error);
    return Ok{};
  }

 private:
  std::span<const std::byte> bytes_;
  const WriteFailureTexts& texts_;
};

}  // namespace

Result<void> replace_file(const std::string& path, std::span<const std::byte> bytes,
                          const WriteFailureTexts& texts) {
  const Writer writer(bytes, texts);
  if (path.find('\0') != std::string::npos) return Error(texts.create_failed, kPathHasNul);
  // As opening "" would: an empty path names no file.
  if (path.empty()) return writer.create_failure(ENOENT);
  const ResolvedTarget target = resolve_target(path);
  if (target.error != 0) return writer.create_failure(target.error);
  if (!target.existing) return writer.write_replacement(target.path, std::nullopt);

  const struct stat& info = *target.existing;
  if (S_ISDIR(info.st_mode)) return writer.create_failure(EISDIR);
  if (!S_ISREG(info.st_mode)) return writer.write_in_place(target.path);
  // A rename needs no write permission on the file itself; refuse as opening
  // it for writing would.
  if (::access(target.path.c_str(), W_OK) != 0) return writer.create_failure(errno);
  return writer.write_replacement(target.path, info.st_mode & 07777);
}

}  // namespace traceloom
