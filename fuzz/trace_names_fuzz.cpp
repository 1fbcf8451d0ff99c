// Fuzzes the handling of file names a folder walk meets: the order names are
// listed in must be a strict order whatever bytes they hold, the SOR
// extension test must agree with a plain lower-case comparison, and a name
// must reach the traces table's JSON line as valid UTF-8 that still carries
// its exact bytes.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "src/core/trace_files.h"
#include "src/core/trace_table.h"
#include "src/core/trace_table_text.h"
#include "support/base64.h"
#include "support/json_text.h"
#include "support/utf8.h"

namespace {

using traceloom::core::name_order_less;

// Up to three names, split at NUL bytes (which no file name holds).
std::vector<std::string> names_in(std::string_view text) {
  std::vector<std::string> names(1);
  for (const char c : text) {
    if (c != '\0') {
      names.back() += c;
    } else if (names.size() < 3) {
      names.emplace_back();
    }
  }
  while (names.size() < 3) names.push_back(names.front());
  return names;
}

bool plainly_sor(const std::string& name) {
  if (name.size() <= 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".sor";
}

void check_order(const std::string& a, const std::string& b, const std::string& c) {
  if (name_order_less(a, a)) std::abort();
  if (name_order_less(a, b) && name_order_less(b, a)) std::abort();
  if (a != b && !name_order_less(a, b) && !name_order_less(b, a)) std::abort();  // a total order
  if (name_order_less(a, b) && name_order_less(b, c) && !name_order_less(a, c)) std::abort();
}

void check_table_line(const std::string& name) {
  const std::string path = "/archive/" + name;
  const auto row = traceloom::core::failed_trace_table_row(path, "Failed to open provided file");
  const nlohmann::json object = traceloom::core::trace_table_row_json(row);
  if (!traceloom::is_valid_utf8(traceloom::to_json_text(object))) std::abort();
  const std::string readable = object["path"];
  if (traceloom::is_valid_utf8(path)) {
    if (readable != path || object.contains("path_bytes_base64")) std::abort();
    return;
  }
  auto bytes = traceloom::decode_base64(object["path_bytes_base64"].get<std::string>());
  if (!bytes || std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()) != path) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> names = names_in(std::string_view(reinterpret_cast<const char*>(data), size));
  check_order(names[0], names[1], names[2]);
  check_order(names[2], names[0], names[1]);
  for (const std::string& name : names) {
    if (traceloom::core::has_sor_extension(name) != plainly_sor(name)) std::abort();
    check_table_line(name);
  }
  return 0;
}
