// Fuzzes the reader of a drop's "text/uri-list": whatever a drag source
// offers, reading it must not crash, and every path it yields is an absolute
// local path that a system call can take (no NUL inside).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "src/shell/uri_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const std::string& path : traceloom::shell::local_paths_in_uri_list(text)) {
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) std::abort();
  }
  return 0;
}
