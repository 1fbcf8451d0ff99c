/*
 * append_double splits a finite double into its shortest round-trip digits and a decimal exponent
 * (shortest_decimal), then picks one of four layouts by where the decimal point falls.
 * append_json_string escapes text. to_json_text walks an nlohmann value recursively through
 * append_value, which writes numbers, strings and object keys with those two functions.
 */
#include "support/json_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace traceloom {
namespace {

// The shortest round-trip digits of a finite, non-zero magnitude and the
// decimal exponent of its first digit.
struct Decimal {
  std::string_view digits;
  int exponent;
};

// The digits are packed into the front of the same buffer the text was read from. The write
// position never passes the read position, so no digit is overwritten before it is read. The
// returned view points into the caller's buffer. For example, 1234.5 gives "1.2345e+03": digits
// "12345", exponent 3.
Decimal shortest_decimal(double magnitude, std::array<char, 32>& buffer) {
  // Scientific form gives the shortest digits as "d.ddde±xx".
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                 std::chars_format::scientific);
  const std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  const std::size_t e = text.find('e');
  int exponent = 0;
  // from_chars takes no leading plus sign, so a '+' is stepped over; a '-' is left for from_chars
  // to read.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  exponent);
  // Squeeze out the point so the digits stand together.
  std::size_t length = 0;
  for (std::size_t i = 0; i < e; ++i) {
    if (text[i] != '.') buffer[length++] = text[i];
  }
  return {std::string_view(buffer.data(), length), exponent};
}

void append_exponent(std::string& out, int exponent) {
  std::array<char, 8> text{};
  auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), exponent);
  out.append(text.data(), end);
}

}  // namespace

void append_double(std::string& out, double value) {
  // This is checked before the sign, so -inf also gives plain null.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The sign is written before the zero test, so -0.0 comes out as "-0.0".
  if (std::signbit(value)) out += '-';
  if (value == 0) {
    out += "0.0";
    return;
  }
  std::array<char, 32> buffer{};
  const Decimal decimal = shortest_decimal(std::fabs(value), buffer);
  const int length = static_cast<int>(decimal.digits.size());
  // Position of the decimal point counted from the first digit.
  const int point = decimal.exponent + 1;
  // A whole value of up to 16 digits before the point is padded with zeros: 125 gives digits "125"
  // and point 3, so "125.0"; 1e15 gives "1", fifteen zeros, ".0".
  if (point >= length && point <= 16) {
    out += decimal.digits;
    out.append(static_cast<std::size_t>(point - length), '0');
    out += ".0";
  } else if (point > 0 && point <= 16) {
    out += decimal.digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += decimal.digits.substr(static_cast<std::size_t>(point));
  } else if (point > -5 && point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += decimal.digits;
  } else {
    out += decimal.digits[0];
    if (length > 1) {
      out += '.';
      out += decimal.digits.substr(1);
    }
    out += 'e';
    append_exponent(out, point - 1);
  }
}

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

namespace {

// Recursion depth follows the value's nesting. Object members are written in the order nlohmann
// iterates them.
void append_value(std::string& out, const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
    case Type::discarded:
    case Type::binary:  // neither occurs in a reply; null keeps the text valid
      out += "null";
      break;
    case Type::boolean:
      out += value.get<bool>() ? "true" : "false";
      break;
    case Type::number_integer:
      out += std::to_string(value.get<std::int64_t>());
      break;
    // Unsigned values are kept apart from signed ones, so an integer above the int64 maximum is
    // printed exactly.
    case Type::number_unsigned:
      out += std::to_string(value.get<std::uint64_t>());
      break;
    case Type::number_float:
      append_double(out, value.get<double>());
      break;
    case Type::string:
      append_json_string(out, value.get_ref<const std::string&>());
      break;
    case Type::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        append_value(out, element);
      }
      out += ']';
      break;
    }
    case Type::object: {
      out += '{';
      bool first = true;
      for (auto member = value.begin(); member != value.end(); ++member) {
        if (!first) out += ',';
        first = false;
        append_json_string(out, member.key());
        out += ':';
        append_value(out, member.value());
      }
      out += '}';
      break;
    }
  }
}

}  // namespace

std::string to_json_text(const nlohmann::json& value) {
  std::string out;
  append_value(out, value);
  return out;
}

}  // namespace traceloom
