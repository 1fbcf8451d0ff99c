// The trace files opened in this run: per path, the decoded record and its
// plotted summary. Entries are replaced when a path is opened again and
// removed when it is closed. The analyses of pairs of them, the exports the page is streaming to
// disk and the settings file live beside them, so that every command reaches them, an analysis
// goes with the records it read and the end of the run ends the exports.
#pragma once

#include <cstddef>
#include <iostream>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

#include "sor/types.h"
#include "src/core/analysis_cache.h"
#include "src/core/export_streams.h"
#include "src/core/settings_file.h"
#include "src/core/summary.h"
#include "support/result.h"

namespace traceloom::core {

inline constexpr const char* kOpenFailed = "Failed to open provided file";
inline constexpr const char* kReadFailed = "Unable to read file data";
inline constexpr const char* kTraceTooLarge =
    "Unable to read file data: the file is larger than 8 MiB, more than any OTDR trace holds";
inline constexpr const char* kParseFailed = "Unable to parse OTDR file";
inline constexpr const char* kNoRecord = "Unable to retrieve SOR data for path";
inline constexpr const char* kNoSummary = "Unable to retrieve summary data for path";

// The largest trace file read. Real traces hold 4 to 200 KB; decoding and
// plotting take tens of times a file's size in memory, so a larger file is
// refused (kTraceTooLarge) from its size alone, before a byte is read.
inline constexpr std::size_t kMaxTraceFileBytes = 8 * 1024 * 1024;

// The bytes of the trace file at `path`, read as open_sorfile reads it: errors
// kOpenFailed, kReadFailed, kTraceTooLarge. A path that exists but cannot be
// opened says why after kOpenFailed ("Failed to open provided file:
// Permission denied", "…: File name too long", "…: symbolic link loop"), as
// the traces table shows it for a path a folder walk could not read.
Result<std::string> read_trace_file(const std::string& path);

// The decoded record of the trace file at `path`: read_trace_file's errors, or
// kParseFailed with the decoder's detail and offset.
Result<sor::SORFile> read_trace_record(const std::string& path);

// The native side's one shared state, created empty at start-up. Safe to use
// from several threads. Paths are keys exactly as given: no normalisation,
// compared byte for byte.
class OpenedTraces {
 public:
  // Logs each "Opening '<path>'" line to standard output.
  OpenedTraces() : OpenedTraces(std::cout) {}
  explicit OpenedTraces(std::ostream& log) : log_(log) {}
  // Keeps the user's settings in the file at `settings_path` (load_settings, save_settings).
  OpenedTraces(std::ostream& log, std::string settings_path) : log_(log), settings_(std::move(settings_path)) {}

  // Reads and decodes the file, stores its record, then its summary when it
  // can be plotted. Returns `path`, or kOpenFailed, kReadFailed (also for a
  // directory, device or pipe), kTraceTooLarge, kParseFailed (nothing stored)
  // or kNotPlottable (new record stored, summary unchanged). The analyses of
  // `path` are dropped either way.
  Result<std::string> open_sorfile(const std::string& path);

  // Forgets the record, summary and analyses of `path` and gives their memory back to
  // the system, so that a long day of opening and closing traces does not
  // grow; what asks for them afterwards fails as for a path never opened.
  // Closing a path that is not open does nothing.
  void close_sorfile(const std::string& path);

  // Whether open_sorfile has stored a record for `path`.
  bool is_open(const std::string& path) const;

  // Copies of what is stored, or kNoRecord / kNoSummary.
  Result<sor::SORFile> get_sorfile(const std::string& path) const;
  Result<OtdrDataSummary> get_summary(const std::string& path) const;

  // What `use` makes of the stored record of `path`, read where it is stored
  // instead of copied (a record holds every sample), or kNoRecord. The record
  // stays locked while `use` runs, so `use` must be quick and must not call
  // back into this object.
  template <typename Use>
  Result<std::invoke_result_t<Use&, const sor::SORFile&>> with_sorfile(const std::string& path, Use&& use) const {
    return with_stored(sor_files_mutex_, sor_files_, path, Error(ErrorKind::not_found, kNoRecord), use);
  }

  // The same for the stored summary of `path` (every plotted sample), or
  // kNoSummary.
  template <typename Use>
  Result<std::invoke_result_t<Use&, const OtdrDataSummary&>> with_summary(const std::string& path, Use&& use) const {
    return with_stored(summaries_mutex_, summaries_, path, Error(kNoSummary), use);
  }

  // The analyses of pairs of the opened traces (analyse_bidirectional,
  // get_trace_table).
  AnalysisCache& analyses() { return analyses_; }

  // The exports in progress (begin_export and its kin).
  ExportStreams& exports() { return exports_; }

  // The user's settings file (load_settings, save_settings).
  const SettingsFile& settings() const { return settings_; }

 private:
  // What `use` makes of the entry of `path` in `stored`, read under `mutex`;
  // `missing` when there is none.
  template <typename Stored, typename Use>
  static Result<std::invoke_result_t<Use&, const typename Stored::mapped_type&>> with_stored(
      std::mutex& mutex, const Stored& stored, const std::string& path, Error missing, Use& use) {
    const std::lock_guard lock(mutex);
    const auto found = stored.find(path);
    if (found == stored.end()) return missing;
    return use(found->second);
  }

  // open_sorfile's reading and storing, before the analyses are dropped.
  Result<std::string> store(const std::string& path);

  std::mutex log_mutex_;
  std::ostream& log_;  // guarded by log_mutex_

  mutable std::mutex sor_files_mutex_;
  std::map<std::string, sor::SORFile> sor_files_;  // guarded by sor_files_mutex_

  mutable std::mutex summaries_mutex_;
  std::map<std::string, OtdrDataSummary> summaries_;  // guarded by summaries_mutex_

  // Which records an analysis read is told by the paths it is kept under:
  // open_sorfile and close_sorfile drop them after a record changes.
  AnalysisCache analyses_;
  ExportStreams exports_;
  const SettingsFile settings_;
};

}  // namespace traceloom::core
