// A bounds-checked, little-endian reader over a view of a file's bytes.
//
// A Reader never owns the bytes it reads. It knows where its view starts in
// the whole file, so every failure names an absolute byte offset. Each read
// checks what is left first and leaves the position unchanged when it fails.
// A block with a declared length gets a sub-reader (`take`), so a decoder
// cannot stray into its neighbour. Private to the decoder, like
// sor/block_decoders.h: the rest of the program calls parse_file alone.
#pragma once

#include <algorithm>
#include <bit>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "support/result.h"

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

  // Texts are views into the bytes; the caller copies what it keeps.

  // Bytes up to the next NUL, which is consumed; every byte before it must be
  // 7-bit ASCII.
  [[nodiscard]] Result<std::string_view> terminated_text();
  // Exactly `width` bytes, all 7-bit ASCII; the value ends at the first NUL.
  [[nodiscard]] Result<std::string_view> fixed_text(std::size_t width);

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
    // Appended in slices, so the list grows only as elements are read.
    constexpr std::size_t kSlice = kMaxReserveBytes / sizeof(Int);
    StoredIntegers<Int> next(bytes_.data() + pos_);
    for (std::size_t done = 0; done < count;) {
      const auto slice = static_cast<std::ptrdiff_t>(std::min(count - done, kSlice));
      list.insert(list.end(), next, next + slice);
      next += slice;
      done += static_cast<std::size_t>(slice);
    }
    pos_ += count * sizeof(Int);
    return Ok{};
  }

 private:
  template <std::integral Int>
  static Int load(const std::byte* at) {
    if constexpr (std::endian::native == std::endian::little) {
      // The stored order is the machine's: the bytes are the value.
      Int value;
      std::memcpy(&value, at, sizeof value);
      return value;
    } else {
      using Unsigned = std::make_unsigned_t<Int>;
      Unsigned value = 0;
      for (std::size_t i = 0; i < sizeof(Int); ++i) {
        value = static_cast<Unsigned>(value | (static_cast<Unsigned>(at[i]) << (8 * i)));
      }
      return static_cast<Int>(value);
    }
  }

  // Walks integers stored one after another, yielding each one's value.
  // Appending through it fills a list in one pass, where resizing the list
  // first would also write every element with zero.
  template <std::integral Int>
  class StoredIntegers {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Int;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Int;

    explicit StoredIntegers(const std::byte* at) : at_(at) {}

    Int operator*() const { return load<Int>(at_); }
    Int operator[](difference_type n) const { return *(*this + n); }

    StoredIntegers& operator+=(difference_type n) {
      at_ += n * static_cast<difference_type>(sizeof(Int));
      return *this;
    }
    StoredIntegers& operator-=(difference_type n) { return *this += -n; }
    StoredIntegers& operator++() { return *this += 1; }
    StoredIntegers& operator--() { return *this -= 1; }
    StoredIntegers operator++(int) {
      StoredIntegers before = *this;
      ++*this;
      return before;
    }
    StoredIntegers operator--(int) {
      StoredIntegers before = *this;
      --*this;
      return before;
    }
    friend StoredIntegers operator+(StoredIntegers it, difference_type n) { return it += n; }
    friend StoredIntegers operator+(difference_type n, StoredIntegers it) { return it += n; }
    friend StoredIntegers operator-(StoredIntegers it, difference_type n) { return it -= n; }
    friend difference_type operator-(StoredIntegers a, StoredIntegers b) {
      return (a.at_ - b.at_) / static_cast<difference_type>(sizeof(Int));
    }
    friend bool operator==(StoredIntegers a, StoredIntegers b) { return a.at_ == b.at_; }
    friend auto operator<=>(StoredIntegers a, StoredIntegers b) { return a.at_ <=> b.at_; }

   private:
    const std::byte* at_;
  };

  Error truncated(std::size_t wanted) const;

  std::span<const std::byte> bytes_;
  std::size_t base_ = 0;
  std::size_t pos_ = 0;
};

}  // namespace traceloom::sor
