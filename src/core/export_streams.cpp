#include "src/core/export_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "support/base64.h"
#include "support/os_error.h"
#include "support/path_parts.h"
#include "support/write_all.h"

namespace traceloom::core {
namespace {

constexpr std::string_view kTemporarySuffix = ".part";
constexpr std::string_view kRandomSymbols = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kRandomLength = 6;

Error failure(const char* text, int error_number) {
  return Error(std::string(text) + ": " + describe_os_error(error_number));
}

// Makes the rename itself durable. The file is in place by then, so a failure
// here is not reported as a failed export.
void sync_folder(const std::string& folder) {
  const UniqueFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory) ::fsync(directory.get());
}

}  // namespace

ExportStreams::ExportStreams() : random_(std::random_device{}()) {}

ExportStreams::~ExportStreams() {
  for (const auto& [token, in_progress] : exports_) ::unlink(in_progress.temporary.c_str());
}

// Called with mutex_ held (random_).
Result<ExportStreams::Export> ExportStreams::create_temporary(const std::string& path) {
  if (path.find('\0') != std::string::npos) return Error(std::string(kCreateFailed) + ": " + kPathHasNul);
  // As opening "" would: an empty path names no file.
  if (path.empty()) return failure(kCreateFailed, ENOENT);
  Export created;
  created.destination = path;
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) return failure(kCreateFailed, errno);
  if (exists) {
    if (S_ISDIR(existing.st_mode)) return failure(kCreateFailed, EISDIR);
    // A rename over a device or a pipe would put a plain file in its place.
    if (!S_ISREG(existing.st_mode)) return failure(kCreateFailed, ENOTSUP);
    // A rename needs no write permission on the file itself; refuse as opening
    // it for writing would.
    if (::access(path.c_str(), W_OK) != 0) return failure(kCreateFailed, errno);
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return failure(kCreateFailed, errno);
    created.destination = resolved;
  }
  const std::string prefix =
      parent_folder(created.destination) + "/" + temporary_name_prefix(created.destination);
  std::uniform_int_distribution<std::size_t> symbol(0, kRandomSymbols.size() - 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < kRandomLength; ++i) name += kRandomSymbols[symbol(random_)];
    name += kTemporarySuffix;
    created.file = UniqueFd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!created.file) {
      if (errno == EEXIST) continue;
      return failure(kCreateFailed, errno);
    }
    created.temporary = std::move(name);
    if (exists && ::fchmod(created.file.get(), existing.st_mode & 07777) != 0) {
      const int error = errno;
      ::unlink(created.temporary.c_str());
      return failure(kCreateFailed, error);
    }
    return created;
  }
  return failure(kCreateFailed, EEXIST);
}

Result<std::string> ExportStreams::begin(const std::string& path) {
  const std::lock_guard lock(mutex_);
  auto created = create_temporary(path);
  if (!created) return std::move(created).error();
  std::string token = "export-" + std::to_string(next_token_++);
  exports_.emplace(token, std::move(*created));
  return token;
}

Result<void> ExportStreams::append(const std::string& token, std::string_view data_base64) {
  auto bytes = decode_base64(data_base64);
  const std::lock_guard lock(mutex_);
  const auto found = exports_.find(token);
  if (found == exports_.end()) return Error(std::string(kNoExportInProgress) + ": " + token);
  if (!bytes) return Error(std::string(kInvalidBase64) + ": " + bytes.error().message());
  if (const int error = write_all(found->second.file.get(), *bytes)) {
    ::unlink(found->second.temporary.c_str());
    exports_.erase(found);
    return failure(kWriteFailed, error);
  }
  return Ok{};
}

Result<void> ExportStreams::finish(const std::string& token) {
  const std::lock_guard lock(mutex_);
  auto node = exports_.extract(token);
  if (node.empty()) return Error(std::string(kNoExportInProgress) + ": " + token);
  Export& finishing = node.mapped();
  int error = ::fsync(finishing.file.get()) == 0 ? 0 : errno;
  if (error == 0) error = finishing.file.close();
  if (error == 0 && ::rename(finishing.temporary.c_str(), finishing.destination.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(finishing.temporary.c_str());
    return failure(kWriteFailed, error);
  }
  sync_folder(parent_folder(finishing.destination));
  return Ok{};
}

void ExportStreams::abort(const std::string& token) {
  const std::lock_guard lock(mutex_);
  const auto found = exports_.find(token);
  if (found == exports_.end()) return;
  ::unlink(found->second.temporary.c_str());
  exports_.erase(found);
}

}  // namespace traceloom::core
