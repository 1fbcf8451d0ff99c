// The container: signature, map block and block directory, the walk over the
// data blocks and the blocks that need no layout of their own.
#include "sor/parser.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "sor/block_decoders.h"

namespace traceloom::sor {
namespace {

constexpr char kSignature[] = {'M', 'a', 'p', '\0'};
constexpr std::size_t kMapHeaderSize = 12;
// An empty identifier's NUL, a 2-byte revision and a 4-byte size.
constexpr std::size_t kSmallestDirectoryEntry = 7;

bool has_signature(std::span<const std::byte> file) {
  return file.size() >= sizeof kSignature &&
         std::memcmp(file.data(), kSignature, sizeof kSignature) == 0;
}

Result<BlockInfo> directory_entry(Reader& directory) {
  BlockInfo entry;
  auto identifier = directory.terminated_text();
  if (!identifier) return std::move(identifier).error().with_context("identifier");
  entry.identifier.assign(*identifier);
  auto revision = directory.read<std::uint16_t>();
  if (!revision) return std::move(revision).error().with_context("revision_number");
  entry.revision_number = *revision;
  auto size = directory.read<std::int32_t>();
  if (!size) return std::move(size).error().with_context("size");
  entry.size = *size;
  return entry;
}

// Every size must be a length, and together the blocks must fit in the bytes
// after the map block; fewer is fine, the surplus is never read.
Result<void> check_directory(const MapLayout& layout, std::size_t file_size) {
  // Summed in 64 bits: two sizes near the 32-bit limit must not wrap.
  std::uint64_t total = 0;
  for (const BlockInfo& entry : layout.map.block_info) {
    if (entry.size < 0) {
      return unparsable("block \"" + entry.identifier + "\" has negative size " +
                            std::to_string(entry.size),
                        layout.data_start);
    }
    total += static_cast<std::uint64_t>(entry.size);
  }
  const std::uint64_t available = file_size - layout.data_start;
  if (total > available) {
    return unparsable("blocks need " + std::to_string(total) + " bytes, the file has " +
                          std::to_string(available) + " after the map block",
                      layout.data_start);
  }
  return Ok{};
}

// Decodes one block into its member of the record, by exact name.
Result<void> decode_block(std::string_view identifier, Reader block, SORFile& file) {
  auto store = [](auto decoded, auto& member) -> Result<void> {
    if (!decoded) return std::move(decoded).error();
    member = std::move(*decoded);
    return Ok{};
  };
  if (identifier == "GenParams") return store(general_parameters_block(block), file.general_parameters);
  if (identifier == "SupParams") return store(supplier_parameters_block(block), file.supplier_parameters);
  if (identifier == "FxdParams") return store(fixed_parameters_block(block), file.fixed_parameters);
  if (identifier == "KeyEvents") return store(key_events_block(block), file.key_events);
  if (identifier == "DataPts") return store(data_points_block(block), file.data_points);
  if (identifier == "Cksum") return store(checksum_block(block), file.checksum);
  // Link parameters are not decoded: the block is stepped over unread.
  if (identifier == "LnkParams") return Ok{};

  auto vendor = proprietary_block(block);
  if (!vendor) return std::move(vendor).error();
  file.proprietary_blocks.push_back(std::move(*vendor));
  return Ok{};
}

}  // namespace

Result<MapLayout> map_block(std::span<const std::byte> file) {
  // Revision-1 files begin with their revision number instead of the name.
  if (!has_signature(file)) return unparsable("the file does not begin with \"Map\" and a NUL", 0);

  Reader reader(file.subspan(sizeof kSignature), sizeof kSignature);
  MapLayout layout;
  MapBlock& map = layout.map;
  auto revision = reader.read<std::uint16_t>();
  if (!revision) return std::move(revision).error().with_context("map revision_number");
  map.revision_number = *revision;
  auto size = reader.read<std::int32_t>();
  if (!size) return std::move(size).error().with_context("map block_size");
  map.block_size = *size;
  auto count = reader.read<std::int16_t>();
  if (!count) return std::move(count).error().with_context("map block_count");
  map.block_count = *count;

  if (map.block_size < 0) {
    return unparsable("map block size " + std::to_string(map.block_size) + " is negative", 6);
  }
  // A size below the header's own 12 bytes leaves no room for a directory.
  const auto block_size = static_cast<std::size_t>(map.block_size);
  const std::size_t directory_size = block_size >= kMapHeaderSize ? block_size - kMapHeaderSize : 0;
  auto directory = reader.take(directory_size);
  if (!directory) return std::move(directory).error().with_context("block directory");

  // The block count is not trusted to find the end: the directory's bytes are.
  reserve_bounded(map.block_info, directory_size / kSmallestDirectoryEntry);
  while (!directory->rest_is_zero()) {
    auto entry = directory_entry(*directory);
    if (!entry) {
      return std::move(entry).error().with_context("directory entry " +
                                                   std::to_string(map.block_info.size()));
    }
    map.block_info.push_back(std::move(*entry));
  }
  layout.data_start = kMapHeaderSize + directory_size;
  return layout;
}

Result<ChecksumBlock> checksum_block(Reader block) {
  block.skip_prefix("Cksum");
  auto value = block.read<std::int16_t>();
  if (!value) return std::move(value).error().with_context("checksum");
  // Stored only: nothing is computed over the file or compared with it.
  return ChecksumBlock{*value};
}

Result<ProprietaryBlock> proprietary_block(Reader block) {
  ProprietaryBlock vendor;
  auto header = block.terminated_text();
  if (!header) return std::move(header).error().with_context("header");
  vendor.header.assign(*header);
  const auto data = block.rest();
  const auto* first = reinterpret_cast<const std::uint8_t*>(data.data());
  vendor.data.assign(first, first + data.size());
  return vendor;
}

Result<SORFile> parse_file(std::span<const std::byte> bytes) {
  auto layout = map_block(bytes);
  if (!layout) return std::move(layout).error().with_context("map block");
  if (auto checked = check_directory(*layout, bytes.size()); !checked) {
    return std::move(checked).error().with_context("block directory");
  }

  SORFile file;
  file.map = std::move(layout->map);
  Reader blocks(bytes.subspan(layout->data_start), layout->data_start);
  for (const BlockInfo& entry : file.map.block_info) {
    // The directory check guarantees every block fits.
    auto block = blocks.take(static_cast<std::size_t>(entry.size));
    if (!block) return std::move(block).error();
    const std::size_t start = block->offset();
    if (auto decoded = decode_block(entry.identifier, *block, file); !decoded) {
      return std::move(decoded).error().with_context("block \"" + entry.identifier + "\" at " +
                                                     std::to_string(start));
    }
  }
  return file;
}

}  // namespace traceloom::sor
