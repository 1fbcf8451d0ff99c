// Exports the page writes in pieces: a batch report of hundreds of pages is
// streamed to disk as it is rendered instead of being held whole in memory.
//
// Each export writes a temporary file beside its destination and puts it in
// place only when finished, by the rules of support/temporary_file.h (links
// followed, old permission bits kept, stale temporary files swept), so that
// nothing half-written ever lies under the destination's name: an aborted or
// failed export leaves the destination as it was (absent, or its old bytes)
// and removes its temporary file, and so does the end of the run for every
// export still in progress. At most kMaxExportsInProgress are open at once:
// each holds a file open, and a page that begins exports without ever ending
// them must not use up the files every other save needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "support/result.h"
#include "support/temporary_file.h"

namespace traceloom::core {

inline constexpr const char* kCreateFailed = "Failed to create file";
inline constexpr const char* kWriteFailed = "Failed to write file";
inline constexpr const char* kInvalidBase64 = "Invalid base64";
inline constexpr const char* kNoExportInProgress = "No export in progress";
inline constexpr const char* kTooManyExports = "Too many exports in progress";

// The texts every export fails with, streamed or written whole (save_png).
inline constexpr WriteFailureTexts kExportFailureTexts{kCreateFailed, kWriteFailed};

// A batch writes at most four files at once; this is far more than that, and
// far below the thousand-odd files a process may hold open.
inline constexpr std::size_t kMaxExportsInProgress = 64;

// A failed write as the page shows it: the fixed text, ": " and the detail.
Error shown_write_failure(const Error& failure);

// Safe to use from several threads. Error messages are the texts the page
// shows: a fixed text, ": " and the detail (the system's description, such
// as "Permission denied (os error 13)", the decoder's, or the token).
class ExportStreams {
 public:
  ExportStreams() = default;
  ExportStreams(const ExportStreams&) = delete;
  ExportStreams& operator=(const ExportStreams&) = delete;
  // Ends every export still in progress, as abort_all does.
  ~ExportStreams() = default;

  // Starts an export to `path` and returns its token, never one given before.
  // Fails with kTooManyExports (and the cap) while kMaxExportsInProgress are
  // in progress; with kCreateFailed when the destination is a folder or a
  // device, an existing file that cannot be written, or its temporary file
  // cannot be created (missing folder, no permission).
  Result<std::string> begin(const std::string& path);

  // Decodes `data_base64` whole and appends the bytes. kInvalidBase64 writes
  // nothing and keeps the export going; kWriteFailed ends it (its temporary
  // file removed); kNoExportInProgress for a token not in progress.
  Result<void> append(const std::string& token, std::string_view data_base64);

  // Flushes the bytes to disk and renames them over the destination, which
  // then holds exactly the bytes appended. kWriteFailed ends the export, its
  // temporary file removed and the destination as it was;
  // kNoExportInProgress for a token not in progress.
  Result<void> finish(const std::string& token);

  // Ends the export and removes its temporary file; a token not in progress
  // is let be.
  void abort(const std::string& token);

  // Ends every export in progress, as abort does: for a page that goes away
  // (reloaded, or its window closed) without ending its own.
  void abort_all();

 private:
  std::mutex mutex_;
  std::map<std::string, TemporaryFile> exports_;  // by token; guarded by mutex_
  std::uint64_t next_token_ = 1;                  // guarded by mutex_
};

}  // namespace traceloom::core
