/*
 * Loads and saves the settings as one JSON object at path_. load treats an empty path or a missing
 * entry as nothing saved yet (null). Otherwise it reads the file under the size limit, then
 * requires UTF-8, strict JSON and an object, each with its own message. save checks the object and
 * the path before taking save_mutex_, makes the parent folders, then hands the serialised text to
 * replace_file.
 */
#include "src/core/settings_file.h"

#include <filesystem>
#include <optional>
#include <span>
#include <system_error>

#include "support/atomic_file.h"
#include "support/file_reading.h"
#include "support/json_text.h"
#include "support/strict_json.h"
#include "support/utf8.h"

namespace traceloom::core {
namespace {

// A failure's message and its detail as one text, for the page to show as it is.
Error with_detail(const char* text, const Error& error) {
  const std::string& detail = error.detail();
  return Error(detail.empty() ? std::string(text) : std::string(text) + ": " + detail);
}

}  // namespace

Result<nlohmann::json> SettingsFile::load() const {
  if (path_.empty()) return nlohmann::json(nullptr);
  std::error_code ignored;
  // symlink_status does not follow links, so a dangling link counts as present and its read fails
  // instead of answering null.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path_, ignored))) return nlohmann::json(nullptr);
  auto text = read_whole_file(path_, {kSettingsReadFailed, kSettingsReadFailed, true},
                              SizeLimit{kMaxSettingsFileBytes, kSettingsTooLarge});
  if (!text) return with_detail(text.error().message().c_str(), text.error());
  if (!is_valid_utf8(*text)) return Error(std::string(kSettingsMalformed) + ": not UTF-8 text");
  auto value = parse_strict_json(*text);
  if (!value) return Error(std::string(kSettingsMalformed) + ": " + value.error().message());
  if (!value->is_object()) return Error(kSettingsMalformed);
  return value;
}

Result<void> SettingsFile::save(const nlohmann::json& settings) const {
  if (!settings.is_object()) return Error(kSettingsNotAnObject);
  if (path_.empty()) return Error(kNoSettingsPlace);
  // The lock covers both the folder creation and the replacement, so two saves never write the
  // file at once; loads take no lock.
  const std::lock_guard lock(save_mutex_);
  std::error_code made;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), made);
  if (made) return Error(std::string(kSettingsCreateFailed) + ": " + made.message());
  const std::string text = to_json_text(settings);
  auto written = replace_file(path_, std::as_bytes(std::span(text.data(), text.size())),
                              {kSettingsCreateFailed, kSettingsWriteFailed});
  if (!written) return with_detail(written.error().message().c_str(), written.error());
  return Ok{};
}

}  // namespace traceloom::core
