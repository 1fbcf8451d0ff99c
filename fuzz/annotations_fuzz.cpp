// Fuzzes the strict sidecar reader: whatever the bytes, reading must not
// crash, and annotations that read must come back unchanged from the sidecar
// text written for them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "src/core/annotations.h"
#include "support/strict_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = traceloom::parse_strict_json(text);
  if (!value) return 0;
  (void)traceloom::core::markers_from_json(*value);
  auto annotations = traceloom::core::annotations_from_json(*value);
  if (!annotations) return 0;

  auto written = traceloom::core::sidecar_text(*annotations);
  if (!written) std::abort();  // every distance read is finite, so it always serialises
  auto reread = traceloom::parse_strict_json(*written);
  if (!reread) std::abort();
  auto back = traceloom::core::annotations_from_json(*reread);
  if (!back || !(*back == *annotations)) std::abort();
  return 0;
}
