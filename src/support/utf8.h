// Checking that bytes are well-formed UTF-8.
#pragma once

#include <string_view>

namespace traceloom {

// False for stray continuation bytes, truncated sequences, overlong forms,
// surrogates and code points above U+10FFFF.
bool is_valid_utf8(std::string_view text);

}  // namespace traceloom
