// Assembles SOR file bytes block by block, for the reader's tests and the
// core's.
//
// `Bytes` writes little-endian fields and texts; `SorBuilder` puts a map block
// with a directory computed from the blocks in front of them. The content
// helpers give minimal valid block bodies with distinct field values, so a
// test changes only the bytes it is about. `TraceFile` describes a whole
// trace by the few values that opening one reads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sor/parser.h"
#include "sor/reader.h"

namespace traceloom::testing {

class Bytes {
 public:
  Bytes() = default;

  Bytes& u8(std::uint8_t v) { return put(v, 1); }
  Bytes& u16(std::uint16_t v) { return put(v, 2); }
  Bytes& i16(std::int16_t v) { return put(static_cast<std::uint16_t>(v), 2); }
  Bytes& u32(std::uint32_t v) { return put(v, 4); }
  Bytes& i32(std::int32_t v) { return put(static_cast<std::uint32_t>(v), 4); }
  // The characters of `s` and no terminator.
  Bytes& raw(std::string_view s) {
    for (char c : s) bytes_.push_back(static_cast<std::byte>(c));
    return *this;
  }
  // A terminated text: the characters of `s` and a NUL.
  Bytes& text(std::string_view s) { return raw(s).u8(0); }
  Bytes& hex(std::initializer_list<int> values) {
    for (int v : values) bytes_.push_back(static_cast<std::byte>(v));
    return *this;
  }
  Bytes& zeros(std::size_t n) {
    bytes_.insert(bytes_.end(), n, std::byte{0});
    return *this;
  }
  Bytes& append(const Bytes& other) {
    bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
    return *this;
  }
  // Drops the last `n` bytes.
  Bytes& chop(std::size_t n) {
    bytes_.erase(bytes_.end() - static_cast<std::ptrdiff_t>(std::min(n, bytes_.size())), bytes_.end());
    return *this;
  }
  // Overwrites one byte, for planting a fault at a known position.
  Bytes& set(std::size_t at, int value) {
    bytes_.at(at) = static_cast<std::byte>(value);
    return *this;
  }

  std::size_t size() const { return bytes_.size(); }
  std::span<const std::byte> span() const { return bytes_; }
  const std::vector<std::byte>& vector() const { return bytes_; }
  // The bytes as a string, as files are written from.
  std::string as_string() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }

 private:
  Bytes& put(std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i) bytes_.push_back(static_cast<std::byte>((v >> (8 * i)) & 0xFF));
    return *this;
  }

  std::vector<std::byte> bytes_;
};

// `content` with the block's own name and a NUL in front.
inline Bytes prefixed(std::string_view name, const Bytes& content) {
  return Bytes().text(name).append(content);
}

class SorBuilder {
 public:
  // Appends a block; its directory entry lists its true size unless
  // `listed_size` says otherwise.
  SorBuilder& block(std::string identifier, Bytes content,
                    std::optional<std::int32_t> listed_size = std::nullopt) {
    blocks_.push_back({std::move(identifier), std::move(content), listed_size});
    return *this;
  }
  // Bytes after the last block.
  SorBuilder& trailing(Bytes bytes) {
    trailing_ = std::move(bytes);
    return *this;
  }
  // Zero bytes at the end of the directory, counted in the map block's size.
  SorBuilder& directory_padding(std::size_t n) {
    padding_ = n;
    return *this;
  }

  Bytes directory() const {
    Bytes d;
    for (const Block& b : blocks_) {
      d.text(b.identifier).u16(200).i32(b.listed_size.value_or(static_cast<std::int32_t>(b.content.size())));
    }
    return d.zeros(padding_);
  }

  Bytes build() const {
    const Bytes dir = directory();
    Bytes file;
    // The block count counts the map block too, as instruments write it.
    file.text("Map").u16(200).i32(static_cast<std::int32_t>(12 + dir.size()))
        .i16(static_cast<std::int16_t>(blocks_.size() + 1)).append(dir);
    for (const Block& b : blocks_) file.append(b.content);
    return file.append(trailing_);
  }

 private:
  struct Block {
    std::string identifier;
    Bytes content;
    std::optional<std::int32_t> listed_size;
  };
  std::vector<Block> blocks_;
  Bytes trailing_;
  std::size_t padding_ = 0;
};

// The 23-byte minimum of a general parameters block: every text empty.
inline Bytes general_parameters_content(std::int16_t nominal_wavelength = 1550) {
  return Bytes().raw("EN").text("").text("").i16(652).i16(nominal_wavelength).text("").text("").text("")
      .raw("BC").i32(-1).i32(7).text("").text("");
}

// Seven texts, each the member's position as a word.
inline Bytes supplier_parameters_content() {
  return Bytes().text("one").text("two").text("three").text("four").text("five").text("six").text("seven");
}

struct PulseWidth {
  std::int16_t width;
  std::int32_t spacing;
  std::int32_t samples;
};

// A fixed parameters body of 72 + 10N bytes with N given pulse widths.
inline Bytes fixed_parameters_content(const std::vector<PulseWidth>& pulses = {},
                                      std::int32_t group_index = 146800) {
  Bytes b;
  b.u32(1501847644).raw("km").i16(13100).i32(-367).i32(11).i16(static_cast<std::int16_t>(pulses.size()));
  for (const PulseWidth& p : pulses) b.i16(p.width);
  for (const PulseWidth& p : pulses) b.i32(p.spacing);
  for (const PulseWidth& p : pulses) b.i32(p.samples);
  return b.i32(group_index).i16(810).i32(34080).u16(30).i32(1221688).i32(12).i32(13).u16(45830)
      .i16(1000).u16(14).u16(20).u16(65535).u16(5000).raw("ST").i32(21).i32(22).i32(23).i32(24);
}

struct SampleGroup {
  std::int16_t scale_factor;
  std::vector<std::uint16_t> samples;
};

inline Bytes data_points_content(std::int32_t stated_count, const std::vector<SampleGroup>& groups) {
  Bytes b;
  b.i32(stated_count).i16(static_cast<std::int16_t>(groups.size()));
  for (const SampleGroup& g : groups) {
    b.i32(static_cast<std::int32_t>(g.samples.size())).i16(g.scale_factor);
    for (std::uint16_t s : g.samples) b.u16(s);
  }
  return b;
}

// One key event by the values an analysis reads; the final event of a list
// also carries the link's end-to-end loss and optical return loss.
struct EventValues {
  std::int32_t time = 0;  // one-way travel time, 100 ps units
  std::int16_t loss = 0;  // 0.001 dB
  std::int32_t reflectance = 0;  // 0.001 dB
  std::string code = "0F9999";
  std::string comment{};
  std::int32_t end_to_end_loss = 0;
  std::uint16_t optical_return_loss = 0;
};

// The common part of a key event: 42 bytes of fields, then the comment.
inline Bytes key_event_bytes(std::int16_t number, const EventValues& event) {
  Bytes b;
  b.i16(number).i32(event.time).i16(326).i16(event.loss).i32(event.reflectance);
  Bytes code_field = Bytes().raw(event.code);
  code_field.zeros(6 - event.code.size());
  return b.append(code_field).raw("LS").i32(101).i32(102).i32(103).i32(104).i32(105).text(event.comment);
}

inline Bytes key_event_common(std::int16_t number, std::int32_t time, std::string_view code = "1F9999",
                              std::string_view comment = "") {
  return key_event_bytes(number, {.time = time, .loss = -1, .reflectance = -44177, .code = std::string(code),
                                  .comment = std::string(comment)});
}

// The final event: the common part, then the six end-to-end fields.
inline Bytes last_key_event_bytes(std::int16_t number, std::int32_t time, std::string_view comment = "") {
  return key_event_common(number, time, "2E9999", comment)
      .i32(17460).i32(201).i32(202).u16(65535).i32(203).i32(204);
}

// A key events body with `ordinary` ordinary events and the final one.
inline Bytes key_events_content(int ordinary) {
  Bytes b;
  b.i16(static_cast<std::int16_t>(ordinary + 1));
  for (int i = 0; i < ordinary; ++i) b.append(key_event_common(static_cast<std::int16_t>(i + 1), 1000 * (i + 1)));
  return b.append(last_key_event_bytes(static_cast<std::int16_t>(ordinary + 1), 99999));
}

// A key events body of `events`, the last of them the final event.
inline Bytes key_events_content(const std::vector<EventValues>& events) {
  Bytes b;
  b.i16(static_cast<std::int16_t>(events.size()));
  for (std::size_t i = 0; i < events.size(); ++i) b.append(key_event_bytes(static_cast<std::int16_t>(i + 1), events[i]));
  const EventValues& last = events.back();
  return b.i32(last.end_to_end_loss).i32(201).i32(202).u16(last.optical_return_loss).i32(203).i32(204);
}

inline Result<sor::SORFile> parse(const Bytes& file) { return sor::parse_file(file.span()); }

// A reader over `bytes` as one block at the start of a file.
inline sor::Reader reader(const Bytes& bytes) { return sor::Reader(bytes.span()); }

// A trace file with just the blocks that opening one reads: the fixed
// parameters that give its distances, its samples, and a maker's own block;
// for an analysis of its events also its nominal wavelength and key events.
struct TraceFile {
  using Group = SampleGroup;

  bool has_fixed_parameters = true;
  std::int32_t group_index = 146800;
  std::vector<std::int32_t> data_spacing{100000};  // one per pulse width
  bool has_data_points = true;
  std::vector<Group> groups{Group{1000, {45535, 65535, 0}}};
  std::string vendor_block;  // the content of a maker's own block, left out when empty
  std::int16_t nominal_wavelength = 0;  // a general parameters block unless 0
  std::vector<EventValues> key_events;  // a key events block unless empty

  std::string bytes() const {
    SorBuilder file;
    if (nominal_wavelength != 0) file.block("GenParams", general_parameters_content(nominal_wavelength));
    if (has_fixed_parameters) {
      std::vector<PulseWidth> pulses;
      for (const std::int32_t spacing : data_spacing) pulses.push_back({10, spacing, 1000});
      file.block("FxdParams", fixed_parameters_content(pulses, group_index));
    }
    if (!key_events.empty()) file.block("KeyEvents", key_events_content(key_events));
    if (has_data_points) {
      std::size_t samples = 0;
      for (const Group& group : groups) samples += group.samples.size();
      file.block("DataPts", data_points_content(static_cast<std::int32_t>(samples), groups));
    }
    if (!vendor_block.empty()) file.block("Vendor", Bytes().raw(vendor_block));
    return file.build().as_string();
  }
};

}  // namespace traceloom::testing
