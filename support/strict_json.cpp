#include "support/strict_json.h"

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace traceloom {
namespace {

using json = nlohmann::json;

// Builds the value from nlohmann's parse events, refusing what the plain
// parser lets through. Returning false from an event stops the parse.
class StrictBuilder {
 public:
  // Members given twice inside the value at `noted` are noted, not refused.
  explicit StrictBuilder(std::optional<json::json_pointer> noted = std::nullopt)
      : noted_(std::move(noted)) {}

  bool null() { return place(json(nullptr)); }
  bool boolean(bool value) { return place(json(value)); }
  bool number_integer(json::number_integer_t value) { return place(json(value)); }
  bool number_unsigned(json::number_unsigned_t value) { return place(json(value)); }
  bool number_float(json::number_float_t value, const json::string_t&) {
    if (!std::isfinite(value)) return fail("number out of range");
    return place(json(value));
  }
  bool string(json::string_t& value) { return place(json(std::move(value))); }
  bool binary(json::binary_t&) { return fail("unexpected binary value"); }

  bool start_object(std::size_t) { return open(json::object()); }
  bool key(json::string_t& name) {
    Level& level = levels_.back();
    if (!level.keys.insert(name).second) {
      auto place = within_noted(innermost_object());
      if (!place) return fail("duplicate member \"" + name + "\"");
      duplicates_.push_back(DuplicateMember{std::move(*place), name});
    }
    level.pending_key = std::move(name);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    // Drop nlohmann's "[json.exception.parse_error.101] " tag; the rest says what and where.
    const std::string_view what = e.what();
    const std::size_t tag_end = what.find("] ");
    return fail(std::string(tag_end == std::string_view::npos ? what : what.substr(tag_end + 2)));
  }

  const std::string& failure() const { return failure_; }
  json take_result() { return std::move(result_); }
  std::vector<DuplicateMember> take_duplicates() { return std::move(duplicates_); }

 private:
  struct Level {
    json value;
    std::set<std::string> keys;  // members seen so far, for objects
    std::string pending_key;
  };

  bool fail(std::string reason) {
    if (failure_.empty()) failure_ = std::move(reason);
    return false;
  }

  // Where the innermost open object stands, as a pointer from the top value.
  json::json_pointer innermost_object() const {
    json::json_pointer place;
    for (std::size_t depth = 0; depth + 1 < levels_.size(); ++depth) {
      const Level& level = levels_[depth];
      if (level.value.is_object()) {
        place /= level.pending_key;
      } else {
        place /= level.value.size();
      }
    }
    return place;
  }

  // `place` as a pointer from the noted value, when it lies inside it.
  std::optional<json::json_pointer> within_noted(const json::json_pointer& place) const {
    if (!noted_) return std::nullopt;
    const std::string from = noted_->to_string();
    const std::string text = place.to_string();
    if (!text.starts_with(from) || (text.size() > from.size() && text[from.size()] != '/')) {
      return std::nullopt;
    }
    return json::json_pointer(text.substr(from.size()));
  }

  bool open(json container) {
    if (levels_.size() >= kMaxJsonDepth) return fail("recursion limit exceeded");
    levels_.push_back(Level{std::move(container), {}, {}});
    return true;
  }

  bool close() {
    json finished = std::move(levels_.back().value);
    levels_.pop_back();
    return place(std::move(finished));
  }

  bool place(json value) {
    if (levels_.empty()) {
      result_ = std::move(value);
    } else if (Level& parent = levels_.back(); parent.value.is_object()) {
      parent.value.emplace(std::move(parent.pending_key), std::move(value));
    } else {
      parent.value.push_back(std::move(value));
    }
    return true;
  }

  std::optional<json::json_pointer> noted_;
  std::vector<Level> levels_;
  json result_;
  std::vector<DuplicateMember> duplicates_;
  std::string failure_;
};

// Reads the whole of `text` into `builder`, or says why it was refused.
Result<void> read_into(std::string_view text, StrictBuilder& builder) {
  // nlohmann skips a leading byte-order mark silently; this format has none.
  if (text.starts_with("\xEF\xBB\xBF")) return Error("byte-order mark before the value");
  // nlohmann's reader takes a NUL byte for the end of the input, so anything
  // after one would go unread. JSON text never holds a raw NUL (inside a
  // string it must be escaped), so one anywhere is a fault.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    return Error("unexpected NUL byte at offset " + std::to_string(nul));
  }
  if (!json::sax_parse(text, &builder, json::input_format_t::json, /*strict=*/true)) {
    return Error(builder.failure().empty() ? "invalid JSON" : builder.failure());
  }
  return Ok{};
}

}  // namespace

Result<json> parse_strict_json(std::string_view text) {
  StrictBuilder builder;
  if (auto read = read_into(text, builder); !read) return std::move(read).error();
  return builder.take_result();
}

Result<JsonNotingDuplicates> parse_json_noting_duplicates(std::string_view text,
                                                          const json::json_pointer& noted) {
  StrictBuilder builder(noted);
  if (auto read = read_into(text, builder); !read) return std::move(read).error();
  return JsonNotingDuplicates{builder.take_result(), builder.take_duplicates()};
}

}  // namespace traceloom
