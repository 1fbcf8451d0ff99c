/*
 * Reads acceptance limits strictly. The whole file is read under a size cap and parsed as strict
 * JSON. Each member of the top-level object then goes by its key to a reader that checks the
 * value, and reading stops at the first fault. Value errors are prefixed with the key and file
 * errors carry the path.
 */
#include "src/core/limits_file.h"

#include "src/core/verdict_texts.h"
#include "support/file_reading.h"
#include "support/json_read.h"
#include "support/strict_json.h"

namespace traceloom::core {
namespace {

using json = nlohmann::json;

// The value's own text, as the user wrote it, for a message that names it.
std::string value_text(const json& value) { return value.dump(); }

// Reads `value` into `limit` with `read`, or fails naming the key.
template <typename T, typename Read>
Result<void> take(const std::string& key, const json& value, T& limit, Read read) {
  // The field is assigned only on success; on failure the whole parse fails anyway.
  auto read_value = read(value);
  if (!read_value) return Error("`" + key + "`: " + read_value.error().message());
  limit = std::move(*read_value);
  return {};
}

Result<std::optional<std::string>> read_name(const json& value) {
  // JSON null means no name, not an empty string.
  if (value.is_null()) return std::optional<std::string>();
  auto name = read_string(value);
  if (!name) return std::move(name).error();
  return std::optional<std::string>(std::move(*name));
}

}  // namespace

Result<double> read_cord_length(const json& value) {
  // Zero is accepted; negatives and non-numbers such as the string "5" fail with the value's JSON
  // text appended after kNotACordLength.
  if (!value.is_number() || value.get<double>() < 0) return Error(kNotACordLength + value_text(value));
  return value.get<double>();
}

Result<std::optional<double>> read_link_limit(const json& value) {
  if (value.is_null()) return std::optional<double>();
  if (!value.is_number() || value.get<double>() < 0) return Error(kNotALimit + value_text(value));
  return std::optional<double>(value.get<double>());
}

Result<AcceptanceLimits> limits_from_text(std::string_view text) {
  auto read = parse_strict_json(text);
  if (!read) return std::move(read).error();
  if (!read->is_object()) return Error(kLimitsNotAnObject);
  AcceptanceLimits limits;
  // Keys are handled in the object's order; an unlisted key fails at once, even after valid ones.
  for (const auto& [key, value] : read->items()) {
    Result<void> taken;
    if (key == "max_non_reflective_loss_db") taken = take(key, value, limits.max_non_reflective_loss_db, read_f64);
    else if (key == "max_reflective_loss_db") taken = take(key, value, limits.max_reflective_loss_db, read_f64);
    else if (key == "max_reflectance_db") taken = take(key, value, limits.max_reflectance_db, read_f64);
    else if (key == "max_link_loss_db") taken = take(key, value, limits.max_link_loss_db, read_link_limit);
    else if (key == "max_attenuation_db_per_km") taken = take(key, value, limits.max_attenuation_db_per_km, read_link_limit);
    else if (key == "name") taken = take(key, value, limits.name, read_name);
    else return Error(kUnknownLimit + key + "`");
    if (!taken) return std::move(taken).error();
  }
  return limits;
}

Result<AcceptanceLimits> read_limits_file(const std::string& path) {
  // Open and read failures both give kLimitsFileUnreadable; a file over kMaxLimitsFileBytes gives
  // kLimitsFileTooLarge.
  auto text = read_whole_file(path, {kLimitsFileUnreadable, kLimitsFileUnreadable},
                              SizeLimit{kMaxLimitsFileBytes, kLimitsFileTooLarge});
  if (!text) {
    const Error& fault = text.error();
    // The fixed text comes first, then the path, then the system detail in parentheses only when
    // there is one.
    return Error(fault.message() + path + (fault.detail().empty() ? "" : " (" + fault.detail() + ")"));
  }
  auto limits = limits_from_text(*text);
  if (!limits) return Error(kLimitsFileInvalid + path + ": " + limits.error().message());
  return limits;
}

}  // namespace traceloom::core
