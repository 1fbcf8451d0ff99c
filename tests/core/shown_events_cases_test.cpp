// The display thresholds' rule and the defaults, run from the case tables the
// page's tests run too.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "src/core/key_event_rules.h"
#include "src/core/trace_table.h"
#include "tests/helpers/case_tables.h"

namespace traceloom::core {
namespace {

using json = nlohmann::json;
using traceloom::testing::read_case_table;

// The defaults, replaced by the thresholds a case names.
DisplayThresholds thresholds_of(const json& row) {
  // Starts from the default thresholds. A row without "thresholds", or a "thresholds" object that
  // leaves a member out, keeps the default for it, because json::value returns its fallback when
  // the key is absent.
  DisplayThresholds thresholds;
  const json named = row.value("thresholds", json::object());
  thresholds.loss_threshold_db = named.value("loss_threshold_db", thresholds.loss_threshold_db);
  thresholds.reflectance_threshold_db = named.value("reflectance_threshold_db", thresholds.reflectance_threshold_db);
  return thresholds;
}

TEST(ShownEventsCases, EachEventIsShownAsItsRowSays) {
  const json table = read_case_table("shown_events.json");
  // Fails an empty table, so that the loop below cannot pass with nothing checked.
  ASSERT_FALSE(table.at("events").empty());
  for (const json& row : table.at("events")) {
    const std::string name = row.at("name");
    // Loss and reflectance are read as 32-bit integers, the type is_shown takes.
    const bool shown = is_shown(row.at("code").get<std::string>(), row.at("loss").get<std::int32_t>(),
                                row.at("reflectance").get<std::int32_t>(), thresholds_of(row));
    EXPECT_EQ(shown, row.at("shown").get<bool>()) << "case \"" << name << "\"";
  }
}

// A key event as the file stores it; fails the case when its loss does not
// fit the file's 16-bit field.
sor::KeyEvent stored_event(const json& fields, const std::string& case_name) {
  const auto loss = fields.at("loss").get<std::int32_t>();
  // EXPECT, not ASSERT, because the function returns a value. Only the loss is range-checked
  // before narrowing; the reflectance is stored as the 32-bit value read.
  EXPECT_TRUE(loss >= std::numeric_limits<std::int16_t>::min() && loss <= std::numeric_limits<std::int16_t>::max())
      << "case \"" << case_name << "\": a stored loss is 16 bits";
  sor::KeyEvent event;
  event.event_code = fields.at("code").get<std::string>();
  event.event_loss = static_cast<std::int16_t>(loss);
  event.event_reflectance = fields.at("reflectance").get<std::int32_t>();
  return event;
}

TEST(ShownEventsCases, TheTracesTableCountsTheShownEventsOfEachTrace) {
  const json table = read_case_table("shown_events.json");
  ASSERT_FALSE(table.at("traces").empty());
  for (const json& row : table.at("traces")) {
    const std::string name = row.at("name");
    sor::SORFile record;
    record.key_events.emplace();
    // Only the row's events go in the ordinary key event list. The last key event is a separate
    // member and gets only a fixed code here.
    for (const json& fields : row.at("events")) record.key_events->key_events.push_back(stored_event(fields, name));
    record.key_events->last_key_event.event_code = "0E9999";
    // Only shown_events of the table row is compared. The file name is arbitrary, and the third
    // argument is left empty.
    EXPECT_EQ(trace_table_row("f.sor", record, {}, thresholds_of(row)).shown_events, row.at("shown").get<int>())
        << "case \"" << name << "\"";
  }
}

TEST(DisplayDefaultsCases, TheDefaultsAreTheSharedOnes) {
  const json table = read_case_table("display_defaults.json");
  const json& thresholds = table.at("display_thresholds");
  // Exact double equality: the defaults in code must equal those in the shared table, which the
  // page's tests read too, so both sides agree.
  EXPECT_EQ(DisplayThresholds{}.loss_threshold_db, thresholds.at("loss_threshold_db").get<double>());
  EXPECT_EQ(DisplayThresholds{}.reflectance_threshold_db, thresholds.at("reflectance_threshold_db").get<double>());
  const json& limits = table.at("acceptance_limits");
  EXPECT_EQ(AcceptanceLimits{}.max_non_reflective_loss_db, limits.at("max_non_reflective_loss_db").get<double>());
  EXPECT_EQ(AcceptanceLimits{}.max_reflective_loss_db, limits.at("max_reflective_loss_db").get<double>());
  EXPECT_EQ(AcceptanceLimits{}.max_reflectance_db, limits.at("max_reflectance_db").get<double>());
}

}  // namespace
}  // namespace traceloom::core
