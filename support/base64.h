// Strict decoding of standard Base64 (RFC 4648 alphabet, canonical padding).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace traceloom {

// The decoded bytes, or an Error whose message describes the first fault:
// "Invalid byte <b>, offset <i>.", "Encoded text cannot have a 6-bit
// remainder.", "Invalid last symbol <b>, offset <i>." or "Invalid padding".
// Nothing else is accepted: no whitespace, no URL-safe symbols, no prefix.
Result<std::vector<std::byte>> decode_base64(std::string_view text);

// `bytes` in standard Base64 with padding, the form decode_base64 reads.
std::string encode_base64(std::string_view bytes);

}  // namespace traceloom
