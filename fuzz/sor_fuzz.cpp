// libFuzzer target: any bytes must decode or fail cleanly, and every decoded
// record must serialise.
#include <cstddef>
#include <cstdint>
#include <span>

#include "sor/json.h"
#include "sor/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bytes = std::as_bytes(std::span(data, size));
  auto file = traceloom::sor::parse_file(bytes);
  if (file) {
    // Texts are 7-bit ASCII, so the dump cannot meet invalid UTF-8 and throw.
    (void)traceloom::sor::to_json(*file).dump();
  }
  return 0;
}
