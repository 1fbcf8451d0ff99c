// Reading a whole file, telling a file that cannot be opened from one that
// cannot be read (a directory, an I/O error).
#pragma once

#include <string>

#include "sor/result.h"

namespace traceloom {

// The caller's fixed texts for the two ways reading can fail.
struct ReadFailureTexts {
  const char* open_failed;
  const char* read_failed;
};

// The file's bytes. An Error's message is one of `texts`; its detail holds the
// system's description.
Result<std::string> read_whole_file(const std::string& path, const ReadFailureTexts& texts);

}  // namespace traceloom
