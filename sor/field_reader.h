// Reads a record's fields one after another and keeps the first failure.
//
// After a failure every further read does nothing, so a decoder lists its
// fields in file order, as the layout tables do, and checks once at the end.
// Private to the block decoders.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "sor/reader.h"
#include "support/result.h"

namespace traceloom::sor {

// A count read from the file that cannot be a count. Negative counts stand for
// more elements than any block holds, so they fail before anything is read.
inline Error negative_count(std::int64_t count, std::size_t offset) {
  return unparsable("count " + std::to_string(count) + " is negative", offset);
}

class FieldReader {
 public:
  explicit FieldReader(Reader& reader) : reader_(reader) {}

  template <std::integral Int>
  void number(Int& out, const char* field) {
    if (error_) return;
    if (auto value = reader_.read<Int>()) {
      out = *value;
    } else {
      fail(std::move(value).error(), field);
    }
  }

  void fixed_text(std::string& out, std::size_t width, const char* field) {
    if (error_) return;
    if (auto text = reader_.fixed_text(width)) {
      out.assign(*text);
    } else {
      fail(std::move(text).error(), field);
    }
  }

  void terminated_text(std::string& out, const char* field) {
    if (error_) return;
    if (auto text = reader_.terminated_text()) {
      out.assign(*text);
    } else {
      fail(std::move(text).error(), field);
    }
  }

  // Reads `count` integers; the count comes from the file and may be negative.
  template <std::integral Int>
  void list(std::vector<Int>& out, std::int64_t count, const char* field) {
    if (error_) return;
    if (count < 0) return fail(negative_count(count, reader_.offset()), field);
    if (auto read = reader_.read_list(out, static_cast<std::size_t>(count)); !read) {
      fail(std::move(read).error(), field);
    }
  }

  bool failed() const { return error_.has_value(); }
  Error error() && { return std::move(*error_); }

  // The record when every read succeeded, else the first failure.
  template <typename Record>
    requires(!std::is_reference_v<Record>)
  Result<Record> finish(Record&& record) && {
    if (error_) return std::move(*error_);
    return std::move(record);
  }

 private:
  // Kept out of line so that each read's success path stays small enough to inline.
  [[gnu::noinline]] void fail(Error&& error, const char* field) {
    error_ = std::move(error).with_context(field);
  }

  Reader& reader_;
  std::optional<Error> error_;
};

}  // namespace traceloom::sor
