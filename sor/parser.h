// Decoding SR-4731 revision-2 files: a pure function of the file's bytes.
#pragma once

#include <cstddef>
#include <span>

#include "sor/reader.h"
#include "sor/types.h"
#include "src/support/result.h"

namespace traceloom::sor {

// Decodes a whole file. Fails as a whole; the error's message is always
// kUnparsable, its detail and offset say what was wrong where.
Result<SORFile> parse_file(std::span<const std::byte> bytes);

inline constexpr const char* kUnparsable = "Unable to parse OTDR file";

// The most samples a file may hold, over all its scale-factor groups. Field
// instruments store up to a few hundred thousand; a count beyond this is
// refused before any sample is read, which bounds what one file can cost to
// decode, plot and send.
inline constexpr std::size_t kMaxSamples = 1'048'576;

// The pieces of parse_file, exposed so that each can be exercised on its own.

// The map block and where the data blocks begin.
struct MapLayout {
  MapBlock map;
  std::size_t data_start = 0;  // 12 + the directory's length
};

// Reads the signature, the map block's header and its block directory from
// the start of a whole file.
Result<MapLayout> map_block(std::span<const std::byte> file);

// One decoder per block kind. Each is given exactly the bytes of one block,
// may find the block's own name and a NUL at its start, and ignores whatever
// it leaves unread at the end.
Result<GeneralParametersBlock> general_parameters_block(Reader block);
Result<SupplierParametersBlock> supplier_parameters_block(Reader block);
Result<FixedParametersBlock> fixed_parameters_block(Reader block);
Result<KeyEvents> key_events_block(Reader block);
Result<DataPoints> data_points_block(Reader block);
Result<ChecksumBlock> checksum_block(Reader block);
// A block whose name is not known: its leading text and the raw bytes after it.
Result<ProprietaryBlock> proprietary_block(Reader block);

// Decoders of the parts that repeat inside a block. Each reads from the
// unread rest of the block and leaves `rest` just after what it decoded.
// A group stating more than `samples_allowed` samples fails unread.
Result<DataPointsAtScaleFactor> data_points_at_scale_factor(Reader& rest,
                                                            std::size_t samples_allowed = kMaxSamples);
// The part that every key event shares, up to and including its comment.
Result<KeyEvent> parse_key_event_common(Reader& rest);
// The final key event: the common part, then the link's end-to-end figures.
Result<LastKeyEvent> last_key_event(Reader& rest);

}  // namespace traceloom::sor
