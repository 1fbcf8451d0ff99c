// libFuzzer target for the decoder alone: any bytes must decode or fail
// cleanly. Without the record's JSON each run is cheap, so this target
// explores the block decoders far faster than the full one.
#include <cstddef>
#include <cstdint>
#include <span>

#include "sor/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)traceloom::sor::parse_file(std::as_bytes(std::span(data, size)));
  return 0;
}
