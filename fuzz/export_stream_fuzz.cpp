// Fuzzes the streamed exports through their public calls: the input is a
// script of begin, append, finish and abort calls on a few exports at once,
// with Base64 chunks valid and not. Whatever the order, a finished export's
// file holds exactly the bytes its accepted chunks decoded to, a call on an
// export that is over fails, and no temporary file outlives its export.
#include <stdlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "src/core/export_streams.h"
#include "support/base64.h"

namespace {

namespace fs = std::filesystem;

// The bytes of the script, read one at a time; zeros once it is used up.
class Script {
 public:
  explicit Script(std::string_view bytes) : bytes_(bytes) {}
  bool done() const { return at_ >= bytes_.size(); }
  std::uint8_t next() { return done() ? 0 : static_cast<std::uint8_t>(bytes_[at_++]); }
  std::string_view take(std::size_t count) {
    const std::string_view taken = bytes_.substr(std::min(at_, bytes_.size()), count);
    at_ += taken.size();
    return taken;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

struct Slot {
  std::string token;
  std::string destination;
  std::string expected;  // the bytes appended so far
};

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A scratch folder for the whole run, removed at its end; each input empties
// it first.
class ScratchFolder {
 public:
  ScratchFolder() {
    // In memory where the system offers it: finishing an export flushes it to
    // disk, which on a disk would cost most of each run.
    std::error_code failure;
    const fs::path base = fs::is_directory("/dev/shm", failure) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "export-stream-fuzz-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& folder() {
  static const ScratchFolder made;
  return made.path();
}

void run(Script& script) {
  traceloom::core::ExportStreams exports;
  std::array<std::optional<Slot>, 3> slots;
  std::string last_token;
  while (!script.done()) {
    const std::uint8_t op = script.next();
    std::optional<Slot>& slot = slots[(op >> 3) % slots.size()];
    switch (op % 5) {
      case 0: {
        const std::string destination = (folder() / ("out" + std::to_string(script.next() % 2))).string();
        auto token = exports.begin(destination);
        if (!token) std::abort();  // the folder is writable
        if (*token == last_token) std::abort();
        last_token = *token;
        if (slot) exports.abort(slot->token);
        slot = Slot{*token, destination, {}};
        break;
      }
      case 1: {
        std::string_view chunk = script.take(script.next() % 48);
        const bool encode = (op & 0x80) != 0;
        const std::string text = encode ? traceloom::encode_base64(chunk) : std::string(chunk);
        const auto decoded = traceloom::decode_base64(text);
        if (!slot) {
          if (exports.append(last_token + "x", text)) std::abort();
          break;
        }
        const auto appended = exports.append(slot->token, text);
        if (bool(appended) != bool(decoded)) std::abort();
        if (decoded) slot->expected.append(reinterpret_cast<const char*>(decoded->data()), decoded->size());
        break;
      }
      case 2: {
        if (!slot) break;
        if (!exports.finish(slot->token)) std::abort();
        if (contents(slot->destination) != slot->expected) std::abort();
        if (exports.finish(slot->token) || exports.append(slot->token, "")) std::abort();  // over now
        slot.reset();
        break;
      }
      case 3: {
        if (!slot) break;
        exports.abort(slot->token);
        exports.abort(slot->token);  // twice is let be
        if (exports.finish(slot->token)) std::abort();
        slot.reset();
        break;
      }
      default:
        if (exports.finish("not a token") || exports.append("", "TWFu")) std::abort();
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder())) fs::remove_all(entry.path(), ignored);
  Script script(std::string_view(reinterpret_cast<const char*>(data), size));
  run(script);
  // Every export has ended, finished or not: only destinations remain.
  for (const auto& entry : fs::directory_iterator(folder())) {
    if (entry.path().filename().string().front() == '.') std::abort();
  }
  return 0;
}
