#include "src/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <random>

#include "src/os_error.h"
#include "src/unique_fd.h"

namespace traceloom {
namespace {

// The same limit the kernel puts on links followed in one lookup.
constexpr int kMaxLinkDepth = 40;

std::string parent_folder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string file_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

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

// Writes every byte, retrying short writes and interrupted calls; 0 or errno.
int write_all(int fd, std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(count));
  }
  return 0;
}

// The part of the target's name a temporary name repeats: short enough that
// the decorations added to it stay within the file system's 255-byte names.
constexpr std::size_t kNameKeptInTemporary = 200;

std::string temporary_name(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937 generator{std::random_device{}()};
  return parent_folder(target) + "/." + file_name(target).substr(0, kNameKeptInTemporary) + "." +
         std::to_string(generator() % 1000000) + "-" + std::to_string(counter++) + ".tmp";
}

// Removes the temporary file unless the rename has consumed it.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }
  void release() { path_.clear(); }

 private:
  std::string path_;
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

  // For targets that cannot take a replacement (devices, pipes, a file in a
  // folder we may not add to): write straight into the target as it stands.
  Result<void> write_in_place(const std::string& target) const {
    UniqueFd file(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!file) return create_failure(errno);
    if (const int error = write_all(file.get(), bytes_)) return write_failure(error);
    if (const int error = file.close()) return write_failure(error);
    return Ok{};
  }

  // Writes a temporary file beside the target and renames it over the target.
  // `mode` is the existing target's permission bits, absent for a new file.
  Result<void> write_replacement(const std::string& target, std::optional<mode_t> mode) const {
    UniqueFd file;
    std::string name;
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
      name = temporary_name(target);
      file = UniqueFd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      if (file) break;
      if (errno == EEXIST) continue;
      if (mode && (errno == EACCES || errno == EPERM)) return write_in_place(target);
      return create_failure(errno);
    }
    if (!file) return create_failure(EEXIST);
    TemporaryFile temporary(name);
    if (mode && ::fchmod(file.get(), *mode) != 0) return write_failure(errno);
    if (const int error = write_all(file.get(), bytes_)) return write_failure(error);
    if (::fsync(file.get()) != 0) return write_failure(errno);
    if (const int error = file.close()) return write_failure(error);
    if (::rename(temporary.path().c_str(), target.c_str()) != 0) return write_failure(errno);
    temporary.release();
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
