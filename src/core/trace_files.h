// The files a path names when traces are opened from outside the open dialog
// (the command line, the file manager, a drop, a folder chosen to open): a
// file is itself; a folder is every SOR file inside it, at any depth.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace traceloom::core {

// True when the name ends in ".sor" in any letter case.
[[nodiscard]] bool has_sor_extension(std::string_view name);

// True when `a` comes before `b` as a file manager lists names: runs of digits
// compare by their value ("Fibre 2" before "Fibre 10"), letters regardless of
// case; names equal so far compare by their bytes.
[[nodiscard]] bool name_order_less(std::string_view a, std::string_view b);

// Every SOR file under `folder`, recursively: the entries of each folder in
// name order, a subfolder's files where its name falls. Other files are left
// out. Symbolic links are followed, but no folder is walked twice, so a link
// back to a folder already walked ends there (its files are listed once).
// Nothing that may hold a trace is left out in silence: a folder that cannot
// be entered or read to its end, and an entry whose kind cannot be learnt
// (permission denied, a path too long, a symbolic link loop), is listed
// itself, so that opening it fails with the reason. Empty when `folder` does
// not exist.
[[nodiscard]] std::vector<std::string> sor_files_in(const std::string& folder);

// `paths` in their order, each folder replaced by the SOR files inside it.
// Anything else is kept as given, so that opening a missing or unreadable
// file reports why.
[[nodiscard]] std::vector<std::string> expand_folders(const std::vector<std::string>& paths);

}  // namespace traceloom::core
