/*
 * Reads and decodes trace files and keeps, per path, the record and its plotted summary in two
 * maps, each under its own mutex, dropping the analyses of a path whenever its record is replaced
 * or removed. Records and summaries are never locked together: opening stores the record and then
 * the summary, and closing extracts one and then the other, so between the two steps a reader can
 * find one without the other.
 */
#include "src/core/opened_traces.h"

#include <malloc.h>

#include <span>
#include <utility>

#include "sor/parser.h"
#include "support/file_reading.h"

namespace traceloom::core {

Result<std::string> read_trace_file(const std::string& path) {
  return read_whole_file(path, {kOpenFailed, kReadFailed, true},
                         SizeLimit{kMaxTraceFileBytes, kTraceTooLarge});
}

Result<sor::SORFile> read_trace_record(const std::string& path) {
  auto bytes = read_trace_file(path);
  if (!bytes) return std::move(bytes).error();
  auto record = sor::parse_file(std::as_bytes(std::span(bytes->data(), bytes->size())));
  if (!record) return Error(kParseFailed, record.error().detail(), record.error().offset());
  return std::move(*record);
}

Result<std::string> OpenedTraces::open_sorfile(const std::string& path) {
  auto opened = store(path);
  // Analyses are dropped even when store fails, since a failed open may already have replaced the
  // record.
  analyses_.forget(path);
  return opened;
}

Result<std::string> OpenedTraces::store(const std::string& path) {
  {
    const std::lock_guard lock(log_mutex_);
    log_ << "Opening '" << path << "'" << std::endl;
  }
  auto record = read_trace_record(path);
  if (!record) return std::move(record).error();
  // Built before storing so no lock is held while computing; the record is
  // stored whether or not it can be plotted.
  auto summary = build_summary(*record);
  {
    const std::lock_guard lock(sor_files_mutex_);
    sor_files_.insert_or_assign(path, std::move(*record));
  }
  if (!summary) return std::move(summary).error();
  {
    const std::lock_guard lock(summaries_mutex_);
    summaries_.insert_or_assign(path, std::move(*summary));
  }
  return path;
}

void OpenedTraces::close_sorfile(const std::string& path) {
  // Taken out under the locks, destroyed after them.
  std::map<std::string, sor::SORFile>::node_type record;
  std::map<std::string, OtdrDataSummary>::node_type summary;
  {
    const std::lock_guard lock(sor_files_mutex_);
    record = sor_files_.extract(path);
  }
  {
    const std::lock_guard lock(summaries_mutex_);
    summary = summaries_.extract(path);
  }
  analyses_.forget(path);
  // The analyses are dropped before this check, so closing an unknown path still clears any kept
  // under it; the trim runs only when something was removed.
  if (record.empty() && summary.empty()) return;
  // Resetting the handles frees the entries here, outside every lock, so the trim below sees their
  // memory.
  record = {};
  summary = {};
  // A trace is freed in many small blocks, which the allocator keeps for
  // itself unless told to hand back what it can.
  ::malloc_trim(0);
}

bool OpenedTraces::is_open(const std::string& path) const {
  const std::lock_guard lock(sor_files_mutex_);
  return sor_files_.contains(path);
}

Result<sor::SORFile> OpenedTraces::get_sorfile(const std::string& path) const {
  const std::lock_guard lock(sor_files_mutex_);
  const auto found = sor_files_.find(path);
  if (found == sor_files_.end()) return Error(ErrorKind::not_found, kNoRecord);
  // The copy is made under the lock, so a concurrent close or reopen cannot change it midway.
  return found->second;
}

Result<OtdrDataSummary> OpenedTraces::get_summary(const std::string& path) const {
  const std::lock_guard lock(summaries_mutex_);
  const auto found = summaries_.find(path);
  if (found == summaries_.end()) return Error(kNoSummary);
  return found->second;
}

}  // namespace traceloom::core
