#include "src/core/trace_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include <sys/stat.h>

namespace traceloom::core {
namespace {

namespace fs = std::filesystem;

char folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The run of digits starting at `at`, without its leading zeros.
std::string_view digit_run(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && is_digit(text[at])) ++at;
  std::string_view run = text.substr(start, at - start);
  while (run.size() > 1 && run.front() == '0') run.remove_prefix(1);
  return run;
}

// -1, 0 or 1 as `a` sorts before, with or after `b`, bytes not yet compared.
int compare_by_name(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      const std::string_view run_a = digit_run(a, i);
      const std::string_view run_b = digit_run(b, j);
      if (run_a.size() != run_b.size()) return run_a.size() < run_b.size() ? -1 : 1;
      if (const int order = run_a.compare(run_b); order != 0) return order < 0 ? -1 : 1;
      continue;
    }
    const char ca = folded(a[i]);
    const char cb = folded(b[j]);
    if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb) ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

// A folder by its device and inode, whatever path or link reached it.
using FolderId = std::pair<dev_t, ino_t>;

// A failure that leaves nothing out: the path is gone (or a link leads
// nowhere), so there is nothing there to read.
bool names_nothing(const std::error_code& failure) {
  return failure == std::errc::no_such_file_or_directory || failure == std::errc::not_a_directory;
}

struct Entry {
  std::string name;
  fs::path path;
  bool is_folder = false;
  bool is_unreadable = false;  // its kind could not be learnt: it may hold traces
};

struct Listing {
  std::vector<Entry> entries;  // in name order
  bool is_complete = true;     // false when the folder could not be read to its end
};

Listing list(const fs::path& folder) {
  Listing listing;
  std::error_code failure;
  fs::directory_iterator it(folder, failure);
  for (; !failure && it != fs::directory_iterator(); it.increment(failure)) {
    std::error_code status_failure;
    const bool is_folder = it->is_directory(status_failure);  // follows links
    const bool is_unreadable = status_failure && !names_nothing(status_failure);
    listing.entries.push_back(
        {it->path().filename().string(), it->path(), is_folder && !status_failure, is_unreadable});
  }
  listing.is_complete = !failure || names_nothing(failure);
  std::sort(listing.entries.begin(), listing.entries.end(),
            [](const Entry& a, const Entry& b) { return name_order_less(a.name, b.name); });
  return listing;
}

// Adds the SOR files under `folder` to `found`. A path that could not be
// entered or read is added too, where it falls, so that opening it reports
// why; only a path that has gone since it was listed is left out.
void walk(const fs::path& folder, std::set<FolderId>& walked, std::vector<std::string>& found) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) {
    if (!names_nothing(std::error_code(errno, std::generic_category()))) found.push_back(folder.string());
    return;
  }
  if (!walked.insert({status.st_dev, status.st_ino}).second) return;
  const Listing listing = list(folder);
  for (const Entry& entry : listing.entries) {
    if (entry.is_folder) {
      walk(entry.path, walked, found);
    } else if (entry.is_unreadable || has_sor_extension(entry.name)) {
      found.push_back(entry.path.string());
    }
  }
  if (!listing.is_complete) found.push_back(folder.string());
}

bool is_folder(const std::string& path) {
  std::error_code failure;
  return fs::is_directory(path, failure);
}

}  // namespace

bool has_sor_extension(std::string_view name) {
  constexpr std::string_view kExtension = ".sor";
  if (name.size() <= kExtension.size()) return false;
  const std::string_view tail = name.substr(name.size() - kExtension.size());
  return std::equal(tail.begin(), tail.end(), kExtension.begin(), [](char a, char b) { return folded(a) == b; });
}

bool name_order_less(std::string_view a, std::string_view b) {
  const int order = compare_by_name(a, b);
  return order != 0 ? order < 0 : a < b;
}

std::vector<std::string> sor_files_in(const std::string& folder) {
  std::set<FolderId> walked;
  std::vector<std::string> found;
  walk(fs::path(folder), walked, found);
  return found;
}

std::vector<std::string> expand_folders(const std::vector<std::string>& paths) {
  std::vector<std::string> expanded;
  for (const std::string& path : paths) {
    if (!is_folder(path)) {
      expanded.push_back(path);
      continue;
    }
    for (std::string& file : sor_files_in(path)) expanded.push_back(std::move(file));
  }
  return expanded;
}

}  // namespace traceloom::core
