// Decoding SR-4731 revision-2 files: a pure function of the file's bytes.
#pragma once

#include <cstddef>
#include <span>

#include "sor/result.h"
#include "sor/types.h"

namespace traceloom::sor {

// Decodes a whole file. Fails as a whole; the error's message is always
// kUnparsable, its detail and offset say what was wrong where.
Result<SORFile> parse_file(std::span<const std::byte> bytes);

inline constexpr const char* kUnparsable = "Unable to parse OTDR file";

}  // namespace traceloom::sor
