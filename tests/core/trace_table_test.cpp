/*
 * Checks how one decoded trace record becomes a table row: identity fields, length from the last
 * event's time and the group index, and losses stored in 0.001 dB. It also checks counts of events
 * shown under display thresholds, worst figures, a pass verdict against acceptance limits, and the
 * JSON and CSV text of rows. small_record gives figures that can be worked out by hand, and
 * parameterised tables move limits and thresholds around it. Corpus cases read real files and
 * compare with figures derived from their fields. Rows of files that fail to read are compared
 * through their JSON, so every field is checked at once.
 */
#include "src/core/trace_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "src/core/trace_lines_text.h"
#include "src/core/trace_table_text.h"
#include "support/json_text.h"
#include "tests/helpers/test_support.h"

namespace traceloom::core {
namespace {

// The smallest int32 marks a loss or reflectance that was not measured, as the tests below use it.
constexpr std::int32_t kNotMeasured = std::numeric_limits<std::int32_t>::min();
// In metres per second: a time t in units of 100 ps with group index n gives t / 1e10 × c / n
// metres.
constexpr double kSpeedOfLight = 299792458;

// Losses and reflectances are in 0.001 dB, so 450 is 0.45 dB and -48000 is -48 dB. A leading 1 in
// the code marks a reflective event and a leading 0 a non-reflective one, and E as second
// character marks the fibre's end, as the corpus comments read them.
sor::KeyEvent event(std::int32_t time, std::int16_t loss, std::int32_t reflectance, const char* code) {
  sor::KeyEvent made;
  made.event_propogation_time = time;
  made.event_loss = loss;
  made.event_reflectance = reflectance;
  made.event_code = code;
  return made;
}

// A launch connector, a splice, a connector and the fibre's end at 10 km
// (group index 146800: 489674 units of 100 ps), end-to-end loss 3.2 dB.
sor::SORFile small_record() {
  sor::SORFile record;
  record.general_parameters.emplace();
  record.general_parameters->fiber_id = "F-07";
  record.general_parameters->cable_id = "C \"North\", 96f";
  record.general_parameters->originating_location = "Exchange";
  record.general_parameters->terminating_location = "   ";
  record.general_parameters->nominal_wavelength = 1550;
  record.fixed_parameters.emplace();
  // 146800 stands for a group index of 1.468, the divisor used in the length check below.
  record.fixed_parameters->group_index = 146800;
  // Only the first width, 100 ns, reaches the row.
  record.fixed_parameters->pulse_widths_used = {100, 1000};
  record.key_events.emplace();
  // The events lie near 0, 4, 6 and 8 km: 195870 units × 1e-10 s × c / 1.468 ≈ 4,000 m.
  record.key_events->key_events = {event(0, 450, -48000, "1F9999"), event(195870, 120, kNotMeasured, "0F9999"),
                                   event(293804, 40, 0, "0F9999"), event(391739, 600, -52000, "1F9999")};
  std::int16_t number = 0;
  // Numbers run 1 to 4 and the last event takes 5; the failure reasons quote these numbers.
  for (sor::KeyEvent& numbered : record.key_events->key_events) numbered.event_number = ++number;
  sor::LastKeyEvent& last = record.key_events->last_key_event;
  last.event_number = ++number;
  last.event_propogation_time = 489674;
  last.event_loss = 9000;
  last.event_reflectance = -14500;
  last.event_code = "1E9999";
  last.end_to_end_loss = 3200;
  // 36125 is read as an optical return loss of 36.125 dB.
  last.optical_return_loss = 36125;
  return record;
}

TEST(TraceTableRow, SmallRecordFiguresByHand) {
  const TraceTableRow row = trace_table_row("/jobs/north/F-07.sor", small_record(), {}, {});
  EXPECT_EQ(row.file_name, "F-07.sor");
  EXPECT_FALSE(row.error);
  EXPECT_EQ(row.fibre_id, "F-07");
  EXPECT_EQ(row.cable_id, "C \"North\", 96f");
  EXPECT_EQ(row.location_a, "Exchange");
  EXPECT_FALSE(row.location_b);  // blanks only
  EXPECT_EQ(row.wavelength_nm, 1550);
  EXPECT_EQ(row.pulse_width_ns, 100);
  // 489674 / 1e10 × 299792458 / 1.468 ≈ 10000.04 m, the figure that also appears in the CSV test.
  const double length_m = 489674 / 1e10 * (kSpeedOfLight / 1.468);
  EXPECT_EQ(row.fibre_length_m, length_m);
  EXPECT_EQ(row.end_to_end_loss_db, 3.2);
  // About 0.32 dB/km: the end-to-end loss over the length in kilometres.
  EXPECT_EQ(row.attenuation_db_per_km, 3.2 / (length_m / 1000));
  EXPECT_EQ(row.optical_return_loss_db, 36.125);
  EXPECT_EQ(row.shown_events, 3);  // the 0.04 dB splice is below 0.05 dB
  EXPECT_EQ(row.worst_non_reflective_loss_db, 0.12);
  EXPECT_EQ(row.worst_reflective_loss_db, 0.6);  // the fibre end's 9 dB is not a loss within the link
  EXPECT_EQ(row.worst_reflectance_db, -48);     // nor its -14.5 dB, the open end, a reflectance judged
  EXPECT_EQ(row.pass, true);
}

struct JudgingCase {
  const char* name;
  double max_non_reflective_loss_db;
  double max_reflective_loss_db;
  double max_reflectance_db;
  bool pass;
};

// Names the case in test listings instead of dumping its values.
void PrintTo(const JudgingCase& value, std::ostream* out) { *out << value.name; }

// The small record's worst figures are 0.12 (non-reflective), 0.6
// (reflective) and -48 dB (the fibre end's -14.5 dB is not judged): each
// limit passes at the figure, fails just below.
const JudgingCase kJudgingCases[] = {
    {"AllAtTheirWorst", 0.12, 0.6, -48, true},
    {"NonReflectiveJustBelow", 0.119, 0.6, -48, false},
    {"ReflectiveJustBelow", 0.12, 0.599, -48, false},
    {"ReflectanceJustBelow", 0.12, 0.6, -48.001, false},
    {"Defaults", 0.30, 0.75, -35, true},
};

class TraceTableJudging : public ::testing::TestWithParam<JudgingCase> {};

// A limit passes when the worst figure equals it and fails when the figure lies just past it; for
// reflectance, -48 dB is above -48.001 dB and so fails that limit.
TEST_P(TraceTableJudging, FailsExactlyWhenAWorstFigureExceedsItsLimit) {
  AcceptanceLimits limits;
  limits.max_non_reflective_loss_db = GetParam().max_non_reflective_loss_db;
  limits.max_reflective_loss_db = GetParam().max_reflective_loss_db;
  limits.max_reflectance_db = GetParam().max_reflectance_db;
  EXPECT_EQ(trace_table_row("f.sor", small_record(), limits, {}).pass, GetParam().pass);
}

INSTANTIATE_TEST_SUITE_P(Table, TraceTableJudging, ::testing::ValuesIn(kJudgingCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ThresholdCase {
  const char* name;
  DisplayThresholds thresholds;
  int shown;
};

// Names the case in test listings instead of dumping its values.
void PrintTo(const ThresholdCase& value, std::ostream* out) { *out << value.name; }

// The small record's events but the last: reflectances -48 and -52 dB, losses
// 0.12 (reflectance not measured) and 0.04 dB.
const ThresholdCase kThresholdCases[] = {
    {"Defaults", {}, 3},
    {"LossAtTheSplice", {0.04, -65}, 4},
    {"LossAboveEverything", {1, -65}, 2},
    {"ReflectanceBetweenTheConnectors", {0.05, -50}, 2},
    {"ReflectanceAboveBoth", {0.05, -10}, 1},
};

class TraceTableThresholds : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(TraceTableThresholds, CountTheEventsTheTraceViewShows) {
  // Reflective events are shown by their reflectance alone and non-reflective ones by their loss
  // alone; in these cases the last key event adds nothing to the count. With {0.05, -50} that
  // gives 2: the 0.12 dB splice by its loss and the launch connector at -48 dB. The -52 dB
  // connector stays hidden despite its 0.6 dB loss.
  EXPECT_EQ(trace_table_row("f.sor", small_record(), {}, GetParam().thresholds).shown_events, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Table, TraceTableThresholds, ::testing::ValuesIn(kThresholdCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TraceTableRow, NotMeasuredReflectanceIsShownAsZeroAndNeverJudged) {
  sor::SORFile record = small_record();
  // One reflective launch event with no reflectance measured, and a last event with none either.
  record.key_events->key_events = {event(0, 300, kNotMeasured, "1F9999")};
  record.key_events->last_key_event.event_reflectance = kNotMeasured;
  const TraceTableRow row = trace_table_row("f.sor", record, {}, {0.05, -10});
  EXPECT_EQ(row.shown_events, 1);  // counted as 0 dB, above -10 dB
  // Being displayed does not make it judged: the shown 0 dB never becomes a worst reflectance, so
  // the reflectance limit cannot fail.
  EXPECT_FALSE(row.worst_reflectance_db);
  EXPECT_EQ(row.worst_reflective_loss_db, 0.3);
  EXPECT_EQ(row.pass, true);
}

TEST(TraceTableRow, EndOfFibreEventIsAlwaysShownAndItsLossNeverJudged) {
  sor::SORFile record = small_record();
  // Both events sit at -70 dB; the second is an end (E) with a 25 dB loss, placed in the event
  // list rather than as the last key event.
  record.key_events->key_events = {event(0, 20, -70000, "1F9999"), event(195870, 25000, -70000, "0E9999")};
  record.key_events->last_key_event.event_reflectance = -60000;
  const TraceTableRow row = trace_table_row("f.sor", record, {}, {});
  EXPECT_EQ(row.shown_events, 1);  // the end, not the launch at -70 dB
  // The end's 25 dB loss yields no worst non-reflective figure, leaving the launch's 0.02 dB as
  // the only worst loss.
  EXPECT_FALSE(row.worst_non_reflective_loss_db);
  EXPECT_EQ(row.worst_reflective_loss_db, 0.02);
  EXPECT_EQ(row.pass, true);
}

TEST(TraceTableRow, NoKeyEventsLeavesNothingToJudge) {
  sor::SORFile record = small_record();
  // With no key-event block there are no times or losses, so every figure stays empty and pass is
  // false rather than true.
  record.key_events.reset();
  const TraceTableRow row = trace_table_row("f.sor", record, {}, {});
  EXPECT_EQ(row.fibre_id, "F-07");
  EXPECT_EQ(row.pulse_width_ns, 100);
  EXPECT_EQ(row.shown_events, 0);
  EXPECT_FALSE(row.pass);
  for (const auto& figure : {row.fibre_length_m, row.end_to_end_loss_db, row.attenuation_db_per_km,
                             row.optical_return_loss_db, row.worst_non_reflective_loss_db,
                             row.worst_reflective_loss_db, row.worst_reflectance_db}) {
    EXPECT_FALSE(figure);
  }
}

TEST(TraceTableRow, WithoutAGroupIndexThereAreNoDistances) {
  for (const bool has_block : {false, true}) {
    SCOPED_TRACE(has_block ? "group index 0" : "no fixed parameters");
    sor::SORFile record = small_record();
    // Zero and a missing block both leave no group index to turn time into distance.
    if (has_block) record.fixed_parameters->group_index = 0;
    else record.fixed_parameters.reset();
    const TraceTableRow row = trace_table_row("f.sor", record, {}, {});
    EXPECT_FALSE(row.fibre_length_m);
    EXPECT_FALSE(row.attenuation_db_per_km);
    // The end-to-end loss needs no distance, so it survives.
    EXPECT_EQ(row.end_to_end_loss_db, 3.2);
    EXPECT_FALSE(row.pass);  // nothing placed, nothing judged
    EXPECT_FALSE(row.judged.verdict);
  }
}

TEST(TraceTableRow, UnmeasuredEndToEndLossHasNoAttenuation) {
  sor::SORFile record = small_record();
  // Length still comes from the last event's time, but the loss and the attenuation derived from
  // it disappear.
  record.key_events->last_key_event.end_to_end_loss = kNotMeasured;
  const TraceTableRow row = trace_table_row("f.sor", record, {}, {});
  EXPECT_FALSE(row.end_to_end_loss_db);
  EXPECT_FALSE(row.attenuation_db_per_km);
  EXPECT_TRUE(row.fibre_length_m);
}

TEST(TraceTableRow, RecordWithoutBlocksHasOnlyItsName) {
  // The last component of the Windows path becomes the file name.
  const TraceTableRow row = trace_table_row("C:\\traces\\east.sor", sor::SORFile{}, {}, {});
  EXPECT_EQ(row.file_name, "east.sor");
  // The expected JSON starts from a failed row of the same path, whose every figure is empty, then
  // clears the error and adds the one warning such a record gets.
  nlohmann::json nothing = trace_table_row_json(failed_trace_table_row("C:\\traces\\east.sor", "x"));
  nothing["error"] = nullptr;
  nothing["warnings"] = {"No key events: nothing to judge"};
  EXPECT_EQ(trace_table_row_json(row), nothing);
}

// Real traces: the fields read from `traceloom-cli record`, the figures worked
// out by hand from them with the default limits and thresholds.
struct CorpusCase {
  const char* file;
  // In hundred-thousandths: 146800 is 1.468.
  std::int32_t group_index;
  // In units of 100 ps, matching the 1e10 divisor in the length check.
  std::int32_t last_time;
  std::int32_t end_to_end_loss;   // 0.001 dB
  std::int32_t return_loss;       // 0.001 dB
  int wavelength_nm;
  int pulse_width_ns;
  std::optional<std::string> fibre_id;
  int shown_events;
  std::optional<double> worst_non_reflective_loss_db;
  std::optional<double> worst_reflective_loss_db;
  std::optional<double> worst_reflectance_db;
  bool pass;
};

// Names the case in test listings instead of dumping its values.
void PrintTo(const CorpusCase& value, std::ostream* out) { *out << value.file; }

const CorpusCase kCorpusCases[] = {
    // Events 0S (0 dB, hidden), 1F (0.568 dB, +4.045 dB), end 1E (+2.473 dB, loss not judged).
    {"grandway_1550_50ns_2km.sor", 146800, 38600, 0, 0, 1550, 50, std::nullopt, 1, 0.0, 0.568, 4.045, false},
    // 1F (0.007 dB at -71.85 dB, hidden), 0F 0.495, 0.601, 0.110, 1F (0.284 dB, -52.18 dB), and a last
    // event that is not an end (1F, 0 dB, -55.1 dB): the 0.601 dB splice fails.
    {"JDSU_MTS6000_1310_G.sor", 146750, 113438, 2315, 0, 1310, 30, "TXX-V.04711.L", 4, 0.601, 0.284, -52.18,
     false},
    // 0F (0 dB, hidden), 0F 0.557 dB, end 1E (22.82 dB, -38.395 dB, not judged): the 0.557 dB event fails.
    {"sample1310_lowDR.sor", 147500, 839632, 6390, 32392, 1310, 1000, std::nullopt, 1, 0.557, std::nullopt,
     std::nullopt, false},
};

class TraceTableCorpus : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(TraceTableCorpus, FiguresMatchTheRecordReadByHand) {
  const CorpusCase& expected = GetParam();
  const std::string path = std::string(TRACELOOM_CORPUS_DIR) + "/" + expected.file;
  const TraceTableRow row = read_trace_table_row(path, {}, {});
  ASSERT_FALSE(row.error) << *row.error;
  EXPECT_EQ(row.file_name, expected.file);
  EXPECT_EQ(row.fibre_id, expected.fibre_id);
  EXPECT_EQ(row.wavelength_nm, expected.wavelength_nm);
  EXPECT_EQ(row.pulse_width_ns, expected.pulse_width_ns);
  // The same formula as in the hand-worked test, with the group index scaled down by 100000.
  const double length_m = expected.last_time / 1e10 * (kSpeedOfLight / (expected.group_index / 100000.0));
  EXPECT_EQ(row.fibre_length_m, length_m);
  EXPECT_EQ(row.end_to_end_loss_db, expected.end_to_end_loss / 1000.0);
  // For the first file the loss is 0, so its attenuation is expected to be 0 as well.
  EXPECT_EQ(row.attenuation_db_per_km, expected.end_to_end_loss / 1000.0 / (length_m / 1000));
  EXPECT_EQ(row.optical_return_loss_db, expected.return_loss / 1000.0);
  EXPECT_EQ(row.shown_events, expected.shown_events);
  EXPECT_EQ(row.worst_non_reflective_loss_db, expected.worst_non_reflective_loss_db);
  EXPECT_EQ(row.worst_reflective_loss_db, expected.worst_reflective_loss_db);
  EXPECT_EQ(row.worst_reflectance_db, expected.worst_reflectance_db);
  EXPECT_EQ(row.pass, expected.pass);
}

// Without a name generator gtest numbers the instances; PrintTo shows each file name alongside.
INSTANTIATE_TEST_SUITE_P(Corpus, TraceTableCorpus, ::testing::ValuesIn(kCorpusCases));

TEST(TraceTableRow, FileThatCannotBeReadOrDecodedIsAFailedRow) {
  testing::ScratchFolder folder;
  // An empty file opens but cannot be parsed.
  testing::write_file(folder / "empty.sor", "");
  const std::string revision_1 = std::string(TRACELOOM_CORPUS_DIR) + "/rev1_demo_ab.sor";
  // Each path must give a failed row carrying exactly this message: a missing file, a folder
  // opened as a file, an empty file and a revision 1 record.
  const std::pair<std::string, const char*> kFailures[] = {
      {folder / "missing.sor", "Failed to open provided file"},
      {folder.path().string(), "Unable to read file data"},
      {folder / "empty.sor", "Unable to parse OTDR file"},
      {revision_1, "Unable to parse OTDR file"},
  };
  for (const auto& [path, error] : kFailures) {
    SCOPED_TRACE(path);
    // Comparing JSON rather than single fields checks that nothing besides the error is filled in.
    EXPECT_EQ(trace_table_row_json(read_trace_table_row(path, {}, {})),
              trace_table_row_json(failed_trace_table_row(path, error)));
  }
}

TEST(TraceTableText, JsonAndCsvOfOneRow) {
  const TraceTableRow row = trace_table_row("/jobs/F-07.sor", small_record(), {}, {});
  // Keys come out in alphabetical order, absent figures as null, the lists as empty arrays and
  // shown_events as 0.
  EXPECT_EQ(to_json_text(trace_table_row_json(failed_trace_table_row("/a/b.sor", "Unable to parse OTDR file"))),
            R"({"attenuation_db_per_km":null,"cable_id":null,"end_to_end_loss_db":null,)"
            R"("error":"Unable to parse OTDR file","fibre_end_event":null,"fibre_id":null,"fibre_length_m":null,)"
            R"("file_name":"b.sor","limits_name":null,"link_attenuation_db_per_km":null,"link_end_event":null,)"
            R"("link_end_m":null,"link_length_m":null,"link_loss_db":null,"link_start_event":null,)"
            R"("link_start_m":null,"location_a":null,"location_b":null,"optical_return_loss_db":null,"pass":null,)"
            R"("path":"/a/b.sor","pulse_width_ns":null,"reasons":[],"shown_events":0,"verdict":null,"warnings":[],)"
            R"("wavelength_nm":null,"worst_non_reflective_loss_db":null,"worst_reflectance_db":null,)"
            R"("worst_reflective_loss_db":null})");
  std::string csv = trace_lines_csv_header();
  append_trace_csv_line(csv, row);
  // This path holds a comma and quotes, so its CSV cell must be quoted with the quotes doubled,
  // and so must the file name taken from it.
  append_trace_csv_line(csv, failed_trace_table_row("/a/b,\"c\".sor", "Failed to open provided file"));
  // Whole reals gain ".0", as in -48.0; an absent location_b leaves an empty cell; every row ends
  // with kind "trace" and two empty pair cells.
  EXPECT_EQ(csv,
            "path,file_name,error,fibre_id,cable_id,location_a,location_b,wavelength_nm,pulse_width_ns,"
            "fibre_length_m,end_to_end_loss_db,attenuation_db_per_km,optical_return_loss_db,shown_events,"
            "worst_non_reflective_loss_db,worst_reflective_loss_db,worst_reflectance_db,link_start_m,link_end_m,"
            "link_length_m,link_loss_db,link_attenuation_db_per_km,verdict,reasons,warnings,limits_name,kind,paired_with,"
            "pair_verdict\n"
            "/jobs/F-07.sor,F-07.sor,,F-07,\"C \"\"North\"\", 96f\",Exchange,,1550,100,"
            "10000.038969938147,3.2,0.319998752966839,36.125,3,0.12,0.6,-48.0,0.0,10000.038969938147,"
            "10000.038969938147,1.21,0.0,pass,,,,trace,,\n"
            "\"/a/b,\"\"c\"\".sor\",\"b,\"\"c\"\".sor\",Failed to open provided file,,,,,,,,,,,0,,,,,,,,,,,,,trace,,\n");
}

// A verdict's texts hold commas and quotes of their own: each stays in its cell.
TEST(TraceTableText, ReasonsAndWarningsJoinInOneCell) {
  AcceptanceLimits limits;
  // With 0.1 and 0.5 dB as limits, the 0.12 dB splice and the 0.6 dB connector both fail, giving
  // two reasons.
  limits.max_non_reflective_loss_db = 0.1;
  limits.max_reflective_loss_db = 0.5;
  limits.name = "Contract \"A\"";
  // The fifth argument {1000, 0} leads to the warning that the link starts at 1,000.00 m.
  const TraceTableRow row = trace_table_row("f.sor", small_record(), limits, {}, {1000, 0});
  std::string csv;
  append_trace_csv_line(csv, row);
  // The reasons join with "; " into one quoted cell, distances print with thousands separators,
  // and the quotes in the limits' name are doubled.
  EXPECT_TRUE(csv.ends_with(
      ",fail,\"Event 2 at 4,000.02 m: splice loss 0.120 dB > 0.10 dB; Event 4 at 8,000.03 m: connector loss 0.600 "
      "dB > 0.50 dB\",\"No connector found at the end of the launch cord: the link starts at 1,000.00 m\","
      "\"Contract \"\"A\"\"\",trace,,\n"))
      << csv;
}

}  // namespace
}  // namespace traceloom::core
