#include "src/core/trace_data.h"

#include <bit>
#include <cstdint>

#include "src/core/record_json.h"
#include "support/json_text.h"

namespace traceloom::core {
namespace {

// Byte by byte from the least significant, whatever the host's byte order.
void append_little_endian(std::string& out, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  for (int shift = 0; shift < 64; shift += 8) out += static_cast<char>((bits >> shift) & 0xFF);
}

}  // namespace

std::string samples_bytes(const OtdrDataSummary& summary) {
  std::string out;
  out.reserve((1 + summary.graph.size()) * sizeof(double));
  append_little_endian(out, summary.step);
  for (const auto& point : summary.graph) append_little_endian(out, point[1]);
  return out;
}

std::string lean_record_text(const sor::SORFile& file) {
  return to_json_text(record_json(file, BulkArrays::left_out));
}

// Both written where the record and summary are stored, instead of from
// copies of every sample.
Result<std::string> samples_body(const OpenedTraces& traces, const std::string& path) {
  if (!traces.is_open(path)) return Error(ErrorKind::not_found, kNoRecord);
  return traces.with_summary(path, samples_bytes);
}

Result<std::string> lean_record_body(const OpenedTraces& traces, const std::string& path) {
  return traces.with_sorfile(path, lean_record_text);
}

}  // namespace traceloom::core
