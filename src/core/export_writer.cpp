#include "src/core/export_writer.h"

#include "support/atomic_file.h"
#include "support/base64.h"

namespace traceloom::core {

Result<void> save_png(const std::string& path, std::string_view data_base64) {
  auto bytes = decode_base64(data_base64);
  if (!bytes) return Error("Invalid base64: " + bytes.error().message());
  auto written = replace_file(path, *bytes, {"Failed to create file", "Failed to write file"});
  if (!written) return Error(written.error().message() + ": " + written.error().detail());
  return Ok{};
}

}  // namespace traceloom::core
