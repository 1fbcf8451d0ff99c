// Writing the page's exports: whatever bytes it rendered, handed over as
// Base64, saved to the path the user chose.
#pragma once

#include <string>
#include <string_view>

#include "support/result.h"

namespace traceloom::core {

// Decodes `data_base64` whole, then replaces the file at `path` with it (an
// existing file keeps its old content if writing fails at any point). Errors:
// "Invalid base64: <decoder's description>" (no file touched), "Failed to
// create file: <system message> (os error <n>)" for a destination that cannot
// be opened or given a temporary file beside it (an empty path among them),
// "Failed to write file: …".
Result<void> save_png(const std::string& path, std::string_view data_base64);

}  // namespace traceloom::core
