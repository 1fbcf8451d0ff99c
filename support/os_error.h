// Operating-system failures as the page shows them.
#pragma once

#include <string>

namespace traceloom {

// "<system message> (os error <n>)", e.g. "Permission denied (os error 13)".
std::string describe_os_error(int error_number);

// The reason alone, as a user reads it beside a path: the system's message
// ("Permission denied", "File name too long"), but "symbolic link loop" for
// a chain of links that never reaches a file.
std::string os_error_reason(int error_number);

// Paths travel as text and may hold a NUL byte, which no system call can take:
// such a path is refused before it reaches the system, with this description.
inline constexpr const char* kPathHasNul = "file name contained an unexpected NUL byte";

}  // namespace traceloom
