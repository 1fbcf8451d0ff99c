#include "support/temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <random>
#include <string_view>
#include <utility>

#include "support/os_error.h"
#include "support/path_parts.h"

namespace traceloom {
namespace {

// The same limit the kernel puts on links followed in one lookup.
constexpr int kMaxLinkDepth = 40;

constexpr std::string_view kTemporarySuffix = ".tmp";
// What streamed exports named their temporary files before they shared this
// writer: six letters or digits, then this.
constexpr std::string_view kEarlierExportSuffix = ".part";
constexpr std::size_t kEarlierExportRandomLength = 6;

std::string temporary_name(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937 generator{std::random_device{}()};
  return parent_folder(target) + "/" + temporary_name_prefix(target) + std::to_string(generator() % 1000000) +
         "-" + std::to_string(counter++) + std::string(kTemporarySuffix);
}

bool is_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_letters_or_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

// Whether `name` is one of the temporary names of a target whose names start
// with `prefix`: this writer's, or an earlier streamed export's.
bool is_temporary_name(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return false;
  name.remove_prefix(prefix.size());
  if (name.ends_with(kEarlierExportSuffix)) {
    name.remove_suffix(kEarlierExportSuffix.size());
    return name.size() == kEarlierExportRandomLength && is_letters_or_digits(name);
  }
  if (!name.ends_with(kTemporarySuffix)) return false;
  name.remove_suffix(kTemporarySuffix.size());
  const std::size_t dash = name.find('-');
  return dash != std::string_view::npos && is_digits(name.substr(0, dash)) && is_digits(name.substr(dash + 1));
}

// A writer holds a lock on its temporary file for as long as it runs; the
// system drops the lock when the writer ends, killed or not.
void hold(int fd) { ::flock(fd, LOCK_EX | LOCK_NB); }

bool is_held(int folder, const char* name) {
  const UniqueFd file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  return file && ::flock(file.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

// Removes the temporary files of `target` that a writer left when it was
// killed between naming its temporary file and renaming it (or, where files
// cannot be created without a name, at any point of its writing). Those of
// writers still running, in this process or another, stay, and so does
// whatever cannot be removed; the write goes on regardless.
void remove_stale_temporaries(const std::string& target) {
  DIR* folder = ::opendir(parent_folder(target).c_str());
  if (folder == nullptr) return;
  const std::string prefix = temporary_name_prefix(target);
  while (const dirent* entry = ::readdir(folder)) {
    if (is_temporary_name(entry->d_name, prefix) && !is_held(::dirfd(folder), entry->d_name)) {
      ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
  }
  ::closedir(folder);
}

// Makes the rename itself durable. The file is in place by then, so a failure
// here is not reported as a failed write.
void sync_folder(const std::string& folder) {
  const UniqueFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory) ::fsync(directory.get());
}

// Links the nameless file `fd` under `name`; 0 or an errno value.
int link_as(int fd, const std::string& name) {
  const std::string descriptor = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  // Without /proc, link the descriptor itself, which some kernels allow only
  // to privileged processes.
  if (errno != ENOENT) return errno;
  return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

}  // namespace

Result<WriteTarget> resolve_write_target(const std::string& path, const WriteFailureTexts& texts) {
  const auto failure = [&texts](int error) { return Error(texts.create_failed, describe_os_error(error)); };
  if (path.find('\0') != std::string::npos) return Error(texts.create_failed, kPathHasNul);
  // As opening "" would: an empty path names no file.
  if (path.empty()) return failure(ENOENT);
  WriteTarget target{path};
  for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
    struct stat info {};
    if (::lstat(target.path.c_str(), &info) != 0) {
      if (errno == ENOENT) return target;
      return failure(errno);
    }
    if (!S_ISLNK(info.st_mode)) {
      if (S_ISDIR(info.st_mode)) return failure(EISDIR);
      if (!S_ISREG(info.st_mode)) {
        target.kind = WriteTarget::Kind::special_file;
        return target;
      }
      if (::access(target.path.c_str(), W_OK) != 0) return failure(errno);
      target.kind = WriteTarget::Kind::regular_file;
      target.mode = info.st_mode & 07777;
      return target;
    }
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096), '\0');
    const ssize_t length = ::readlink(target.path.c_str(), link.data(), link.size());
    if (length < 0) return failure(errno);
    link.resize(static_cast<std::size_t>(length));
    target.path = link.starts_with('/') ? link : parent_folder(target.path) + "/" + link;
  }
  return failure(ELOOP);
}

Result<TemporaryFile> TemporaryFile::create(const WriteTarget& target, const WriteFailureTexts& texts) {
  remove_stale_temporaries(target.path);
  TemporaryFile created(target.path, texts);
  if (const int error = created.open_in_folder()) return Error(texts.create_failed, describe_os_error(error));
  hold(created.fd());
  if (target.kind == WriteTarget::Kind::regular_file && ::fchmod(created.fd(), target.mode) != 0) {
    return Error(texts.create_failed, describe_os_error(errno));
  }
  return created;
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : target_(std::move(other.target_)),
      texts_(other.texts_),
      file_(std::move(other.file_)),
      path_(std::exchange(other.path_, {})) {}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
  if (this != &other) {
    remove();
    target_ = std::move(other.target_);
    texts_ = other.texts_;
    file_ = std::move(other.file_);
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

TemporaryFile::~TemporaryFile() { remove(); }

void TemporaryFile::remove() {
  if (!path_.empty()) ::unlink(std::exchange(path_, {}).c_str());
}

int TemporaryFile::open_in_folder() {
  file_ = UniqueFd(::open(parent_folder(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (file_) return 0;
  // These say the file system (or the kernel) has no nameless files.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temporary_name(target_);
    file_ = UniqueFd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file_) {
      path_ = std::move(name);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int TemporaryFile::give_name() {
  if (!path_.empty()) return 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temporary_name(target_);
    const int error = link_as(file_.get(), name);
    if (error == EEXIST) continue;
    if (error != 0) return error;
    path_ = std::move(name);
    return 0;
  }
  return EEXIST;
}

Result<void> TemporaryFile::commit() {
  int error = ::fsync(file_.get()) == 0 ? 0 : errno;
  if (error == 0) error = give_name();
  // Closed before the rename, so that a failure the close reports (a delayed
  // write error) leaves the target as it was.
  if (error == 0) error = file_.close();
  if (error == 0 && ::rename(path_.c_str(), target_.c_str()) != 0) error = errno;
  if (error != 0) {
    remove();
    return Error(texts_.write_failed, describe_os_error(error));
  }
  path_.clear();
  sync_folder(parent_folder(target_));
  return Ok{};
}

}  // namespace traceloom
