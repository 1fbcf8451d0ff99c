// A bounds-checked, little-endian reader over a view of a file's bytes.
//
// A Reader never owns the bytes it reads. It knows where its view starts in
// the whole file, so every failure names an absolute byte offset. Each read
// checks what is left first and leaves the position unchanged when it fails.
// A block with a declared length gets a sub-reader (`take`), so a decoder
// cannot stray into its neighbour.
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "sor/result.h"

namespace traceloom::sor {

// A list sized by a count read from the file reserves at most this many bytes'
// worth of elements up front; it grows beyond that only as elements are read.
inline constexpr std::size_t kMaxReserveBytes = 64 * 1024;

// The one failure of the reader: the message callers show, a detail and where.
Error unparsable(std::string detail, std::size_t offset);

// Reserves room for `count` elements, but never more than kMaxReserveBytes' worth.
template <typename T>
void reserve_bounded(std::vector<T>& list, std::size_t count) {
  list.reserve(std::min(count, kMaxReserveBytes / sizeof(T)));
}

class Reader {
 public:
  // `base` is where `bytes` starts in the whole file.
  explicit Reader(std::span<const std::byte> bytes, std::size_t base = 0)
      : bytes_(bytes), base_(base) {}

  // Absolute offset of the next byte to read.
  std::size_t offset() const { return base_ + pos_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }
  // The unread bytes.
  std::span<const std::byte> rest() const { return bytes_.subspan(pos_); }
  // True when nothing is left or every unread byte is zero.
  bool rest_is_zero() const;

  // Skips `name` and the NUL after it when the unread bytes begin with
  // exactly those; otherwise reads nothing. Returns whether it skipped.
  bool skip_prefix(std::string_view name);

  // The next `n` bytes as a reader of their own.
  [[nodiscard]] Result<Reader> take(std::size_t n);
  [[nodiscard]] Result<void> skip(std::size_t n);

  template <std::integral Int>
  [[nodiscard]] Result<Int> read() {
    if (remaining() < sizeof(Int)) return truncated(sizeof(Int));
    Int value = load<Int>(bytes_.data() + pos_);
    pos_ += sizeof(Int);
    return value;
  }

  // Bytes up to the next NUL, which is consumed; every byte before it must be
  // 7-bit ASCII.
  [[nodiscard]] Result<std::string> terminated_text();
  // Exactly `width` bytes, all 7-bit ASCII; the value ends at the first NUL.
  [[nodiscard]] Result<std::string> fixed_text(std::size_t width);

  // Appends `count` integers. All of them must be there before any is read,
  // so a false count fails without allocating for it.
  template <std::integral Int>
  [[nodiscard]] Result<void> read_list(std::vector<Int>& list, std::size_t count) {
    if (count > remaining() / sizeof(Int)) {
      return unparsable("list of " + std::to_string(count) + " elements of " +
                            std::to_string(sizeof(Int)) + " bytes runs past the end, " +
                            std::to_string(remaining()) + " bytes left",
                        offset());
    }
    reserve_bounded(list, count);
    // Decoded in slices, so the list grows only as elements are read.
    constexpr std::size_t kSlice = kMaxReserveBytes / sizeof(Int);
    const std::byte* in = bytes_.data() + pos_;
    for (std::size_t done = 0; done < count;) {
      const std::size_t slice = std::min(count - done, kSlice);
      const std::size_t first = list.size();
      list.resize(first + slice);
      load_all(list.data() + first, in + done * sizeof(Int), slice);
      done += slice;
    }
    pos_ += count * sizeof(Int);
    return Ok{};
  }

 private:
  template <std::integral Int>
  static Int load(const std::byte* at) {
    using Unsigned = std::make_unsigned_t<Int>;
    Unsigned value = 0;
    for (std::size_t i = 0; i < sizeof(Int); ++i) {
      value = static_cast<Unsigned>(value | (static_cast<Unsigned>(at[i]) << (8 * i)));
    }
    return static_cast<Int>(value);
  }

  // Decodes `count` consecutive little-endian integers.
  template <std::integral Int>
  static void load_all(Int* out, const std::byte* in, std::size_t count) {
    if constexpr (std::endian::native == std::endian::little) {
      // The stored order is the machine's: the samples are copied as they lie.
      std::memcpy(out, in, count * sizeof(Int));
    } else {
      for (std::size_t i = 0; i < count; ++i) out[i] = load<Int>(in + i * sizeof(Int));
    }
  }

  Error truncated(std::size_t wanted) const;

  std::span<const std::byte> bytes_;
  std::size_t base_ = 0;
  std::size_t pos_ = 0;
};

}  // namespace traceloom::sor
