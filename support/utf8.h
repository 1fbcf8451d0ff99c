// Checking that bytes are well-formed UTF-8, and mending those that are not.
#pragma once

#include <string>
#include <string_view>

namespace traceloom {

// False for stray continuation bytes, truncated sequences, overlong forms,
// surrogates and code points above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// `text` with each ill-formed part replaced by U+FFFD: a byte that cannot
// begin a sequence, or the bytes of a sequence up to where it breaks off (the
// byte that breaks it is read again as a start of its own). Well-formed text
// comes back unchanged.
std::string with_invalid_utf8_replaced(std::string_view text);

}  // namespace traceloom
