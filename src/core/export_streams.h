// Exports the page writes in pieces: a batch report of hundreds of pages is
// streamed to disk as it is rendered instead of being held whole in memory.
//
// Each export writes a hidden temporary file beside its destination,
// ".<name>.<random>.part", and renames it over the destination only when
// finished, so that nothing half-written ever lies under the destination's
// name: an aborted or failed export leaves the destination as it was (absent,
// or its old bytes) and removes its temporary file, and so does the end of
// the run for every export still in progress. A destination that is a
// symbolic link to a file replaces that file; the replacement keeps an
// existing file's permission bits, and a new file gets read and write for
// everybody less the process's file-creation mask.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <string_view>

#include "support/result.h"
#include "support/unique_fd.h"

namespace traceloom::core {

inline constexpr const char* kCreateFailed = "Failed to create file";
inline constexpr const char* kWriteFailed = "Failed to write file";
inline constexpr const char* kInvalidBase64 = "Invalid base64";
inline constexpr const char* kNoExportInProgress = "No export in progress";

// Safe to use from several threads. Error messages are the texts the page
// shows: a fixed text, ": " and the detail (the system's description, such
// as "Permission denied (os error 13)", the decoder's, or the token).
class ExportStreams {
 public:
  ExportStreams();
  ExportStreams(const ExportStreams&) = delete;
  ExportStreams& operator=(const ExportStreams&) = delete;
  // Removes the temporary file of every export still in progress.
  ~ExportStreams();

  // Starts an export to `path` and returns its token, never one given before.
  // Fails with kCreateFailed when the destination is a folder or a device,
  // an existing file that cannot be written, or its temporary file cannot be
  // created (missing folder, no permission).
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

 private:
  struct Export {
    std::string destination;  // the file the temporary replaces, links followed
    std::string temporary;
    UniqueFd file;
  };

  Result<Export> create_temporary(const std::string& path);

  std::mutex mutex_;
  std::map<std::string, Export> exports_;  // by token; guarded by mutex_
  std::uint64_t next_token_ = 1;           // guarded by mutex_
  std::mt19937_64 random_;                 // temporary names; guarded by mutex_
};

}  // namespace traceloom::core
