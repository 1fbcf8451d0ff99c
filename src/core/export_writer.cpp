/*
 * Decodes a Base64 export whole, then replaces the destination file with it, failing with the same
 * texts streamed exports use.
 */
#include "src/core/export_writer.h"

#include "src/core/export_streams.h"
#include "support/atomic_file.h"
#include "support/base64.h"

namespace traceloom::core {

Result<void> save_png(const std::string& path, std::string_view data_base64) {
  auto bytes = decode_base64(data_base64);
  // Nothing is written when decoding fails.
  if (!bytes) return Error(std::string(kInvalidBase64) + ": " + bytes.error().message());
  auto written = replace_file(path, *bytes, kExportFailureTexts);
  if (!written) return shown_write_failure(written.error());
  return Ok{};
}

}  // namespace traceloom::core
