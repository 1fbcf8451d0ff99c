// libFuzzer target for the road of a file to the page: any bytes must decode
// or fail cleanly, and every decoded record must become the reply text the
// page receives. Slower per run than the decoder-only target.
#include <cstddef>
#include <cstdint>
#include <span>

#include "sor/parser.h"
#include "src/core/record_json.h"
#include "support/json_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto file = traceloom::sor::parse_file(std::as_bytes(std::span(data, size)));
  if (file) (void)traceloom::to_json_text(traceloom::core::record_json(*file));
  return 0;
}
