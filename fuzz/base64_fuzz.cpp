// Fuzzes the strict Base64 decoder: whatever the text, decoding must not
// crash, and any text it accepts must be the one canonical encoding of the
// bytes it yields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto decoded = traceloom::decode_base64(text);
  if (!decoded) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(decoded->data()), decoded->size());
  if (traceloom::encode_base64(bytes) != text) std::abort();
  return 0;
}
