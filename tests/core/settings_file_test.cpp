/*
 * Tests SettingsFile, which loads and saves one JSON object at a fixed path. The tests cover the
 * round trip, the folders that a save creates, bad files that fail to load and are left untouched,
 * and a failed save that keeps the file already there. They also cover a SettingsFile with no
 * path, and the load_settings and save_settings commands run through OpenedTraces.
 */
#include "src/core/settings_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "src/core/commands.h"
#include "src/core/opened_traces.h"
#include "tests/helpers/test_support.h"

namespace traceloom::core {
namespace {

using nlohmann::json;
using testing::read_file;
using testing::ScratchFolder;
using testing::write_file;

// The null limit shows that null values inside the object survive the round trip.
const json kSaved = {
    {"launch_cord_m", 1000},
    {"limit_sets", json::array({{{"name", "Contract A"}, {"limits", {{"max_link_loss_db", nullptr}}}}})},
};

TEST(SettingsFileTest, WhatIsSavedLoadsBackMakingTheMissingFolders) {
  ScratchFolder scratch;
  // None of the folders on this path exist yet. A load before any save gives null and is not an
  // error, and the first save creates the folders.
  const SettingsFile settings(scratch / "data/app.traceloom.Traceloom/settings.json");
  ASSERT_EQ(*settings.load(), json(nullptr));
  ASSERT_TRUE(settings.save(kSaved));
  EXPECT_EQ(*settings.load(), kSaved);
  // A later save replaces the whole file rather than merging, so saving an empty object loads back
  // as an empty object.
  ASSERT_TRUE(settings.save(json::object()));
  EXPECT_EQ(*settings.load(), json::object());
}

struct BadFileCase {
  const char* name;
  std::string bytes;
  const char* error_start;
};

// Names the case in test listings instead of printing its bytes.
void PrintTo(const BadFileCase& value, std::ostream* out) { *out << value.name; }

class SettingsBadFileTest : public ::testing::TestWithParam<BadFileCase> {};

// A file that cannot be taken fails the load and stays as it is, so that
// nothing the user kept is lost before the next save replaces it.
TEST_P(SettingsBadFileTest, FailsAndKeepsTheFile) {
  ScratchFolder scratch;
  const std::string path = scratch / "settings.json";
  write_file(path, GetParam().bytes);
  const SettingsFile settings(path);
  auto loaded = settings.load();
  ASSERT_FALSE(loaded);
  // rfind(prefix, 0) == 0 checks that the message starts with the expected text, so detail may
  // follow it.
  EXPECT_EQ(loaded.error().message().rfind(GetParam().error_start, 0), 0u) << loaded.error().message();
  EXPECT_EQ(read_file(path), GetParam().bytes);
}

// TooLarge is one byte over the limit and all spaces. It gets the size error, not the malformed
// one, so the size is checked before any parsing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsBadFileTest,
    ::testing::Values(BadFileCase{"NotJson", "{\"launch_cord_m\": 10", kSettingsMalformed},
                      BadFileCase{"NotAnObject", "[1, 2]", kSettingsMalformed},
                      BadFileCase{"Empty", "", kSettingsMalformed},
                      BadFileCase{"NotUtf8", "{\"a\": \"\xff\"}", kSettingsMalformed},
                      BadFileCase{"TooLarge", std::string(kMaxSettingsFileBytes + 1, ' '), kSettingsTooLarge}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFileTest, AFailedSaveKeepsThePreviousFile) {
  ScratchFolder scratch;
  // A regular file sits where the settings folder would have to be created, so the save cannot
  // create it.
  write_file(scratch / "blocker", "a file where the folder should be");
  const SettingsFile blocked(scratch / "blocker/settings.json");
  auto saved = blocked.save(kSaved);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message().rfind(kSettingsCreateFailed, 0), 0u) << saved.error().message();

  const SettingsFile settings(scratch / "settings.json");
  ASSERT_TRUE(settings.save(kSaved));
  // A non-object is refused on save, and the file written just before still loads back.
  EXPECT_FALSE(settings.save(json::array()));
  EXPECT_EQ(*settings.load(), kSaved);
}

TEST(SettingsFileTest, ARunWithoutAPlaceLoadsNothingAndRefusesToSave) {
  // Constructed without a path: a load gives null, but a save is an error.
  const SettingsFile settings;
  EXPECT_EQ(*settings.load(), json(nullptr));
  auto saved = settings.save(kSaved);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message(), kNoSettingsPlace);
}

TEST(SettingsCommandsTest, SaveThenLoadThroughTheCommands) {
  ScratchFolder scratch;
  std::ostringstream log;
  // The settings path is given to OpenedTraces, and the commands reply with JSON text. Both a load
  // before any save and a successful save reply "null".
  OpenedTraces traces(log, scratch / "settings.json");
  EXPECT_EQ(*run_command(traces, "load_settings", json::object()), "null");
  EXPECT_EQ(*run_command(traces, "save_settings", {{"settings", kSaved}}), "null");
  EXPECT_EQ(json::parse(*run_command(traces, "load_settings", json::object())), kSaved);

  auto not_object = run_command(traces, "save_settings", {{"settings", "cords"}});
  ASSERT_FALSE(not_object);
  // A save_settings argument that is not an object is reported with the command's argument prefix
  // before kSettingsNotAnObject.
  EXPECT_EQ(not_object.error().message(),
            std::string("invalid args `settings` for command `save_settings`: ") + kSettingsNotAnObject);
}

}  // namespace
}  // namespace traceloom::core
