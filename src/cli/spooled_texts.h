// Texts set aside until they are printed, in an unnamed temporary file, so
// that a table of any number of traces keeps in memory only where each text
// lies. The file is in $TMPDIR (else /tmp), readable by this process alone,
// and leaves nothing behind however the run ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/unique_fd.h"

namespace traceloom::cli {

class SpooledTexts {
 public:
  // Where a kept text lies in the file.
  struct Place {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
  };

  // Opens the file; when none can be made, nothing is kept.
  SpooledTexts();

  // Sets `text` aside: absent when it cannot be, so that its maker makes it
  // again when it is wanted.
  std::optional<Place> keep(std::string_view text);

  // The text kept at `place`; absent when it cannot be read back (the file
  // could not take all of it: a full disk), so that its maker makes it again.
  std::optional<std::string> text_at(Place place);

 private:
  // Writes what is pending; after a failure nothing more is kept.
  void write_pending();

  UniqueFd file_;
  bool writable_ = true;  // until a write fails
  std::string pending_;  // texts kept but not yet written, in blocks
  std::uint64_t size_ = 0;  // of the texts kept, written or pending
};

}  // namespace traceloom::cli
