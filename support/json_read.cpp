#include "support/json_read.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <limits>

namespace traceloom {
namespace {

// Text quoted the way the reader's messages quote it: backslash escapes for
// quotes, backslashes and control characters, everything else as it is.
std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u{%x}", byte);
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

// A float the way the reader's messages show it: the shortest digits that
// read back to the same value, never with an exponent, and a whole value
// keeps a ".0" (1e20 reads "100000000000000000000.0", 1e-7 "0.0000001").
std::string plain_decimal(double value) {
  // The longest plain form of a finite double (5e-324) has 327 characters.
  std::array<char, 400> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                 std::chars_format::fixed).ptr;
  std::string text(buffer.data(), end);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string describe_unexpected(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Type::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Type::number_float:
      return "floating point `" + plain_decimal(value.get<double>()) + "`";
    case Type::string:
      return "string " + debug_quoted(value.get_ref<const std::string&>());
    case Type::array:
      return "sequence";
    case Type::object:
      return "map";
    case Type::binary:
      return "byte array";
    case Type::null:
    case Type::discarded:
      break;
  }
  return "null";
}

Error invalid_type(const nlohmann::json& value, std::string_view expected) {
  return Error("invalid type: " + describe_unexpected(value) + ", expected " +
               std::string(expected));
}

Error missing_field(std::string_view name) {
  return Error("missing field `" + std::string(name) + "`");
}

Error duplicate_field(std::string_view name) {
  return Error("duplicate field `" + std::string(name) + "`");
}

Result<std::string> read_string(const nlohmann::json& value) {
  if (!value.is_string()) return invalid_type(value, "a string");
  return value.get<std::string>();
}

Result<double> read_f64(const nlohmann::json& value) {
  if (!value.is_number()) return invalid_type(value, "f64");
  return value.get<double>();
}

Result<std::int64_t> read_i64(const nlohmann::json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    return value.get<std::int64_t>();
  }
  if (value.is_number_unsigned()) {
    const auto magnitude = value.get<std::uint64_t>();
    if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return Error("invalid value: integer `" + std::to_string(magnitude) + "`, expected i64");
    }
    return static_cast<std::int64_t>(magnitude);
  }
  return invalid_type(value, "i64");
}

}  // namespace traceloom
