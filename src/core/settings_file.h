// The user's settings that outlive a run (the cords, the limits and the
// saved limit sets), kept as one JSON object in the app's per-user data
// folder. The page owns their shape and reads them strictly; this side keeps
// the object whole: it reads only a JSON object and writes one atomically,
// so a failed save leaves the last good file in place, and a file it cannot
// read is left untouched until the next save replaces it.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "support/result.h"

namespace traceloom::core {

inline constexpr const char* kSettingsReadFailed = "Unable to read the settings file";
inline constexpr const char* kSettingsTooLarge = "Unable to read the settings file: it is larger than 1 MiB";
inline constexpr const char* kSettingsMalformed = "The settings file is not a JSON object";
inline constexpr const char* kSettingsNotAnObject = "settings must be a JSON object";
inline constexpr const char* kSettingsCreateFailed = "Failed to create the settings file";
inline constexpr const char* kSettingsWriteFailed = "Failed to write the settings file";
inline constexpr const char* kNoSettingsPlace = "No place to keep the settings in this run";

// The most bytes a settings file may hold: far more than any number of
// limit sets a user keeps, far less than would slow the start.
inline constexpr std::size_t kMaxSettingsFileBytes = 1024 * 1024;

// The one settings file of a run. Safe to use from several threads; saves
// are taken one at a time.
class SettingsFile {
 public:
  // Keeps no settings: load answers null and save fails with
  // kNoSettingsPlace (the command-line tool, tests).
  SettingsFile() = default;
  // Keeps them in the file at `path`; its folder is made on the first save.
  explicit SettingsFile(std::string path) : path_(std::move(path)) {}

  // The saved object, or null when nothing was saved yet. Fails with
  // kSettingsReadFailed, kSettingsTooLarge or kSettingsMalformed (with the
  // reader's description); the file is left as it is.
  Result<nlohmann::json> load() const;

  // Replaces the file with `settings`, which must be an object
  // (kSettingsNotAnObject). Fails with kSettingsCreateFailed (the folder
  // cannot be made, or takes no file) or kSettingsWriteFailed, with the
  // system's description; the previous file is then kept.
  Result<void> save(const nlohmann::json& settings) const;

 private:
  std::string path_;
  mutable std::mutex save_mutex_;
};

}  // namespace traceloom::core
