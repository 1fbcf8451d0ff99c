/*
 * Implements Reader's out-of-line reads and the one error constructor that decoder failures go
 * through. Each failure pairs the fixed kUnparsable message with a detail and an absolute offset
 * taken from Reader::offset, so a sub-reader from take still names positions in the whole file.
 * Every read checks what is left before moving pos_, so a failed read leaves the reader where it
 * was.
 */
#include "sor/reader.h"

#include <cstring>

#include "sor/parser.h"

namespace traceloom::sor {
namespace {

constexpr std::byte kNul{0};

// NUL is below 0x80 and so passes, which lets NUL-padded fixed fields through.
bool is_ascii(std::byte b) { return std::to_integer<unsigned>(b) < 0x80; }

// Gives two uppercase hex digits: a byte of 0xC3 has v >> 4 = 12 and v & 0xF = 3, so "0xC3".
std::string hex_byte(std::byte b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const unsigned v = std::to_integer<unsigned>(b);
  return {'0', 'x', kDigits[v >> 4], kDigits[v & 0xF]};
}

Error not_ascii(std::byte b, std::size_t offset) {
  return unparsable("text byte " + hex_byte(b) + " is not 7-bit ASCII", offset);
}

}  // namespace

Error unparsable(std::string detail, std::size_t offset) {
  return Error(kUnparsable, std::move(detail), offset);
}

// An empty rest gives true, as all_of does over an empty range.
bool Reader::rest_is_zero() const {
  const auto unread = rest();
  return std::all_of(unread.begin(), unread.end(), [](std::byte b) { return b == kNul; });
}

// length counts the NUL, so "GenParams" needs 10 bytes; checking remaining first keeps both memcmp
// and the read of at[name.size()] inside the view.
bool Reader::skip_prefix(std::string_view name) {
  const std::size_t length = name.size() + 1;
  if (remaining() < length) return false;
  const std::byte* at = bytes_.data() + pos_;
  if (std::memcmp(at, name.data(), name.size()) != 0 || at[name.size()] != kNul) return false;
  pos_ += length;
  return true;
}

Result<Reader> Reader::take(std::size_t n) {
  // Compare with what is left: pos_ + n can wrap around.
  if (n > remaining()) return truncated(n);
  // The sub-reader's base is this reader's current absolute offset, so its errors name positions
  // in the whole file.
  Reader sub(bytes_.subspan(pos_, n), offset());
  pos_ += n;
  return sub;
}

Result<void> Reader::skip(std::size_t n) {
  if (n > remaining()) return truncated(n);
  pos_ += n;
  return Ok{};
}

Result<std::string_view> Reader::terminated_text() {
  const auto unread = rest();
  // An empty view may have no data pointer at all, which memchr must not see.
  const auto* nul = unread.empty() ? nullptr
                                   : static_cast<const std::byte*>(std::memchr(unread.data(), 0, unread.size()));
  const auto text = unread.first(nul ? static_cast<std::size_t>(nul - unread.data()) : unread.size());
  // The ASCII check runs before the NUL check, so bytes with a high byte and no NUL are reported
  // at that byte's own offset.
  if (auto high = std::find_if_not(text.begin(), text.end(), is_ascii); high != text.end()) {
    return not_ascii(*high, offset() + static_cast<std::size_t>(high - text.begin()));
  }
  if (!nul) {
    return unparsable("text has no terminating NUL before the end, " + std::to_string(unread.size()) +
                          " bytes left",
                      offset());
  }
  // For unread bytes "AB\0C", text is "AB" and the position moves 3, past the NUL.
  pos_ += text.size() + 1;
  return std::string_view(reinterpret_cast<const char*>(text.data()), text.size());
}

Result<std::string_view> Reader::fixed_text(std::size_t width) {
  if (width > remaining()) return truncated(width);
  const auto field = rest().first(width);
  std::size_t length = width;
  // Every byte is checked, including those after the first NUL; length keeps only the first NUL,
  // so width 4 over "E\0X\0" gives "E".
  for (std::size_t i = 0; i < width; ++i) {
    if (!is_ascii(field[i])) return not_ascii(field[i], offset() + i);
    if (field[i] == kNul && length == width) length = i;
  }
  pos_ += width;
  return std::string_view(reinterpret_cast<const char*>(field.data()), length);
}

// Reports, for example, "4 bytes needed, 1 left" at the current offset.
Error Reader::truncated(std::size_t wanted) const {
  return unparsable(std::to_string(wanted) + " bytes needed, " + std::to_string(remaining()) +
                        " left",
                    offset());
}

}  // namespace traceloom::sor
