// The pieces of parse_file: the map block and one decoder per block kind.
// Private to the decoder; its tests include it to exercise each piece alone.
#pragma once

#include <cstddef>
#include <span>

#include "sor/parser.h"
#include "sor/reader.h"
#include "sor/types.h"
#include "support/result.h"

namespace traceloom::sor {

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
