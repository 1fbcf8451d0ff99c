#include "support/base64.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace traceloom {
namespace {

constexpr std::uint8_t kInvalid = 0xFF;
constexpr char kPad = '=';
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::uint8_t, 256> make_decode_table() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kInvalid);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> kDecode = make_decode_table();

Error invalid_byte(std::size_t offset, unsigned char byte) {
  return Error("Invalid byte " + std::to_string(byte) + ", offset " + std::to_string(offset) + ".");
}

}  // namespace

Result<std::vector<std::byte>> decode_base64(std::string_view text) {
  // A length that leaves one lone symbol can never decode, but a byte outside
  // the alphabet (often a line break) comes first: it is the fault to name,
  // whatever the length it gives the text.
  if (text.size() % 4 == 1) {
    for (std::size_t offset = 0; offset < text.size(); ++offset) {
      const auto byte = static_cast<unsigned char>(text[offset]);
      if (byte != kPad && kDecode[byte] == kInvalid) return invalid_byte(offset, byte);
    }
    return Error("Encoded text cannot have a 6-bit remainder.");
  }

  std::vector<std::byte> out;
  out.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t bits = 0;      // symbols of the current quad, packed from the top
  std::size_t symbols = 0;     // symbols in the current quad
  std::size_t first_pad = 0;   // offset of the first padding character
  std::size_t pads = 0;
  for (std::size_t offset = 0; offset < text.size(); ++offset) {
    const auto byte = static_cast<unsigned char>(text[offset]);
    if (byte == kPad) {
      // Padding may only fill the third and fourth place of the final quad.
      if (offset % 4 < 2) return invalid_byte(pads > 0 ? first_pad : offset, byte);
      if (pads == 0) first_pad = offset;
      ++pads;
      continue;
    }
    if (pads > 0) return invalid_byte(first_pad, kPad);
    const std::uint8_t value = kDecode[byte];
    if (value == kInvalid) return invalid_byte(offset, byte);
    bits |= static_cast<std::uint32_t>(value) << (18 - 6 * symbols);
    if (++symbols == 4) {
      out.push_back(static_cast<std::byte>(bits >> 16));
      out.push_back(static_cast<std::byte>(bits >> 8));
      out.push_back(static_cast<std::byte>(bits));
      bits = 0;
      symbols = 0;
    }
  }
  if (text.size() % 4 != 0) return Error("Invalid padding");
  if (symbols > 0) {
    // Two symbols carry one byte and three carry two; the bits left over in
    // the last symbol must be zero for the text to be the canonical one.
    const std::uint32_t unused_mask = symbols == 2 ? 0xFFFF : 0xFF;
    if ((bits & unused_mask) != 0) {
      const std::size_t last = first_pad - 1;
      return Error("Invalid last symbol " +
                   std::to_string(static_cast<unsigned char>(text[last])) + ", offset " +
                   std::to_string(last) + ".");
    }
    out.push_back(static_cast<std::byte>(bits >> 16));
    if (symbols == 3) out.push_back(static_cast<std::byte>(bits >> 8));
  }
  return out;
}

std::string encode_base64(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      group <<= 8;
      if (i < count) group |= static_cast<unsigned char>(bytes[at + i]);
    }
    for (std::size_t i = 0; i < 4; ++i) {
      text += i <= count ? kAlphabet[(group >> (18 - 6 * i)) & 0x3F] : kPad;
    }
  }
  return text;
}

}  // namespace traceloom
