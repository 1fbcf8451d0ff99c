#include "src/cli/spooled_texts.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <span>

#include "support/write_all.h"

namespace traceloom::cli {
namespace {

// Texts are written in blocks of at least this size.
constexpr std::size_t kBlockBytes = 256 * 1024;

int unnamed_temporary_file() {
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || *folder == '\0') folder = "/tmp";
  return ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

}  // namespace

SpooledTexts::SpooledTexts() : file_(unnamed_temporary_file()) {}

std::optional<SpooledTexts::Place> SpooledTexts::keep(std::string_view text) {
  if (!file_ || !writable_) return std::nullopt;
  const Place place{size_, text.size()};
  pending_.append(text);
  size_ += text.size();
  if (pending_.size() >= kBlockBytes) write_pending();
  return place;
}

std::optional<std::string> SpooledTexts::text_at(Place place) {
  if (!pending_.empty()) write_pending();
  if (!file_) return std::nullopt;
  std::string text(place.size, '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t got = ::pread(file_.get(), text.data() + done, text.size() - done,
                                static_cast<off_t>(place.offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    done += static_cast<std::size_t>(got);
  }
  return text;
}

void SpooledTexts::write_pending() {
  // A failed write leaves the texts written before it readable; those after
  // it are read short, and made again.
  if (file_ && writable_ && write_all(file_.get(), std::as_bytes(std::span(pending_))) != 0) writable_ = false;
  pending_.clear();
}

}  // namespace traceloom::cli
