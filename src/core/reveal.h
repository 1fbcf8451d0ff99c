// Asking the desktop's file manager to show a file selected in its folder.
#pragma once

#include <string>
#include <vector>

#include "support/result.h"

namespace traceloom::core {

// The file's absolute path as a file:// URI, every byte but the unreserved
// ones (letters, digits, "-", ".", "_", "~") and the separators "/"
// percent-encoded. Commas are encoded too: dbus-send splits arrays on them.
std::string file_uri(const std::string& path);

// The argument list of the file-manager request for `path`.
std::vector<std::string> reveal_command(const std::string& path);

// Starts the request and returns at once; the started process inherits the
// standard streams and is reaped in the background when it ends. Its own
// complaints (a missing file, no file manager) go to standard error only.
// Fails only when it cannot be started: "Failed to reveal in Finder: <system
// message> (os error <n>)".
Result<void> reveal_in_finder(const std::string& path);

}  // namespace traceloom::core
