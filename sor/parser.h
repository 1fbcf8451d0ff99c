// Decoding SR-4731 revision-2 files: a pure function of the file's bytes.
#pragma once

#include <cstddef>
#include <span>

#include "sor/types.h"
#include "support/result.h"

namespace traceloom::sor {

// Decodes a whole file. Fails as a whole; the error's message is always
// kUnparsable, its detail and offset say what was wrong where.
Result<SORFile> parse_file(std::span<const std::byte> bytes);

inline constexpr const char* kUnparsable = "Unable to parse OTDR file";

// The most samples a file may hold, over all its scale-factor groups. Field
// instruments store up to a few hundred thousand; a count beyond this is
// refused before any sample is read, which bounds what one file can cost to
// decode, plot and send.
inline constexpr std::size_t kMaxSamples = 1'048'576;

// The most key events a file may hold, the final one included. Instruments
// report tens; lining up two traces' events compares every event of one with
// every event of the other, so a larger count is refused before any event is
// read, which keeps that comparison within a few megabytes and milliseconds.
inline constexpr std::size_t kMaxKeyEvents = 1'000;

}  // namespace traceloom::sor
