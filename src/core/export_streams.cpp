/*
 * Holds the streamed exports in progress, each a temporary file for its resolved target keyed by a
 * token, all behind one mutex. begin creates the file and hands out the token, append decodes
 * base64 and writes it, and finish removes the entry before committing it. abort and abort_all
 * drop entries.
 */
#include "src/core/export_streams.h"

#include <cerrno>
#include <utility>

#include "support/base64.h"
#include "support/os_error.h"
#include "support/write_all.h"

namespace traceloom::core {
namespace {

Error not_in_progress(const std::string& token) { return Error(std::string(kNoExportInProgress) + ": " + token); }

}  // namespace

// Joins the failure's message and detail as "message: detail".
Error shown_write_failure(const Error& failure) { return Error(failure.message() + ": " + failure.detail()); }

Result<std::string> ExportStreams::begin(const std::string& path) {
  const std::lock_guard lock(mutex_);
  // The cap is checked before the file system is touched, so a refused begin creates nothing.
  if (exports_.size() >= kMaxExportsInProgress) {
    return Error(std::string(kTooManyExports) + ": at most " + std::to_string(kMaxExportsInProgress) +
                 " may be open at once");
  }
  auto target = resolve_write_target(path, kExportFailureTexts);
  if (!target) return shown_write_failure(target.error());
  // A rename over a device or a pipe would put a plain file in its place.
  if (target->kind == WriteTarget::Kind::special_file) {
    return Error(std::string(kCreateFailed) + ": " + describe_os_error(ENOTSUP));
  }
  auto temporary = TemporaryFile::create(*target, kExportFailureTexts);
  if (!temporary) return shown_write_failure(temporary.error());
  // Each successful begin takes the next counter value, giving "export-" followed by a number.
  std::string token = "export-" + std::to_string(next_token_++);
  exports_.emplace(token, std::move(*temporary));
  return token;
}

Result<void> ExportStreams::append(const std::string& token, std::string_view data_base64) {
  // Decoding runs before the lock, so it does not hold up other exports. Its fault is reported
  // only after the token is found, so an unknown token reads as not in progress even with bad
  // data.
  auto bytes = decode_base64(data_base64);
  const std::lock_guard lock(mutex_);
  const auto found = exports_.find(token);
  if (found == exports_.end()) return not_in_progress(token);
  // Bad base64 leaves the export open, so it can still be appended to, finished or aborted.
  if (!bytes) return Error(std::string(kInvalidBase64) + ": " + bytes.error().message());
  // A failed write drops the export, after which its token is no longer in progress.
  if (const int error = write_all(found->second.fd(), *bytes)) {
    exports_.erase(found);
    return Error(std::string(kWriteFailed) + ": " + describe_os_error(error));
  }
  return Ok{};
}

Result<void> ExportStreams::finish(const std::string& token) {
  const std::lock_guard lock(mutex_);
  // Extracting before the commit means a failed commit still ends the export, so a second finish
  // reports not in progress.
  auto node = exports_.extract(token);
  if (node.empty()) return not_in_progress(token);
  auto committed = node.mapped().commit();
  if (!committed) return shown_write_failure(committed.error());
  return Ok{};
}

void ExportStreams::abort(const std::string& token) {
  const std::lock_guard lock(mutex_);
  // Erasing an unknown token does nothing, so abort has no error to report.
  exports_.erase(token);
}

void ExportStreams::abort_all() {
  const std::lock_guard lock(mutex_);
  exports_.clear();
}

}  // namespace traceloom::core
