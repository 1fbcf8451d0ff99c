/*
 * Exercises the acceptance-limits parser: limits_from_text for JSON text and read_limits_file for
 * a path on disk. It checks that every known key is read, that keys left out keep the
 * AcceptanceLimits defaults and that null switches an optional limit off. It also checks that bad
 * input is refused with a message naming the key and the fault, and that file errors name the
 * path.
 */
#include "src/core/limits_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/helpers/test_support.h"

namespace traceloom::core {
namespace {

TEST(LimitsFile, EveryKeyReadAndTheRestKeepTheirDefaults) {
  // All six keys are set, so each field is checked against a value it was given.
  auto full = limits_from_text(R"({"name": "Contract A", "max_non_reflective_loss_db": 0.2,
      "max_reflective_loss_db": 0.5, "max_reflectance_db": -40, "max_link_loss_db": 14,
      "max_attenuation_db_per_km": 0.21})");
  ASSERT_TRUE(full) << full.error().message();
  EXPECT_EQ(full->name, "Contract A");
  EXPECT_EQ(full->max_non_reflective_loss_db, 0.2);
  EXPECT_EQ(full->max_reflective_loss_db, 0.5);
  EXPECT_EQ(full->max_reflectance_db, -40);
  EXPECT_EQ(full->max_link_loss_db, 14);
  EXPECT_EQ(full->max_attenuation_db_per_km, 0.21);

  // Null leaves max_link_loss_db and name empty, while keys left out must equal what a
  // default-constructed AcceptanceLimits holds.
  auto sparse = limits_from_text(R"({"max_link_loss_db": null, "name": null})");
  ASSERT_TRUE(sparse) << sparse.error().message();
  const AcceptanceLimits defaults;
  EXPECT_EQ(sparse->max_non_reflective_loss_db, defaults.max_non_reflective_loss_db);
  EXPECT_EQ(sparse->max_reflectance_db, defaults.max_reflectance_db);
  EXPECT_FALSE(sparse->max_link_loss_db);
  EXPECT_FALSE(sparse->name);
}

TEST(LimitsFile, WrongFilesAreRefusedNamingTheFault) {
  // Each case pairs input with the whole expected message. A required number such as
  // max_reflectance_db refuses null with a plain type error, while the switchable limits accept
  // null but refuse negatives and booleans with the "not a limit" text.
  const std::pair<const char*, const char*> kCases[] = {
      {R"([0.3])", "the limits must be a JSON object"},
      {R"({"max_splice_loss_db": 0.3})", "unknown key `max_splice_loss_db`"},
      {R"({"max_reflectance_db": "-35"})", "`max_reflectance_db`: invalid type: string \"-35\", expected f64"},
      {R"({"max_reflectance_db": null})", "`max_reflectance_db`: invalid type: null, expected f64"},
      {R"({"max_link_loss_db": -1})",
       "`max_link_loss_db`: not a limit (a number of at least 0, or null for off): -1"},
      {R"({"max_attenuation_db_per_km": true})",
       "`max_attenuation_db_per_km`: not a limit (a number of at least 0, or null for off): true"},
      {R"({"name": 7})", "`name`: invalid type: integer `7`, expected a string"},
  };
  for (const auto& [text, error] : kCases) {
    SCOPED_TRACE(text);
    auto limits = limits_from_text(text);
    ASSERT_FALSE(limits);
    EXPECT_EQ(limits.error().message(), error);
  }
  // Duplicate keys and unquoted keys must fail as well; only the failure is checked here, not its
  // message.
  EXPECT_FALSE(limits_from_text("{\"max_link_loss_db\": 1, \"max_link_loss_db\": 2}"));
  EXPECT_FALSE(limits_from_text("{max_link_loss_db: 1}"));
}

TEST(LimitsFile, FileErrorsNameThePath) {
  testing::ScratchFolder folder;
  testing::write_file(folder / "wrong.json", R"({"colour": "red"})");
  // One byte past kMaxLimitsFileBytes and only spaces, so the size check has to refuse it before
  // any parse is tried.
  testing::write_file(folder / "large.json", std::string(kMaxLimitsFileBytes + 1, ' '));
  // A parse fault keeps the inner message after the path, while size and read faults give the path
  // itself.
  const std::pair<std::string, std::string> kCases[] = {
      {folder / "wrong.json", "Invalid limits file " + (folder / "wrong.json") + ": unknown key `colour`"},
      {folder / "large.json", "The limits file is too large: " + (folder / "large.json")},
      {folder / "missing.json", "Failed to read the limits file: " + (folder / "missing.json")},
  };
  for (const auto& [path, error] : kCases) {
    SCOPED_TRACE(path);
    auto limits = read_limits_file(path);
    ASSERT_FALSE(limits);
    // Only the start is compared, so a message may carry more detail after the path.
    EXPECT_TRUE(limits.error().message().starts_with(error)) << limits.error().message();
  }
}

}  // namespace
}  // namespace traceloom::core
