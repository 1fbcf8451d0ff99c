/*
 * Checks the command layer by calling run_command against an OpenedTraces state and comparing
 * exact reply text or error messages. Every test gets a fresh scratch folder and a fresh state,
 * and SetUp has already opened "trace.sor" in that state. A parameterised table covers argument
 * validation, duplicate keys and the simple replies of each command. Separate tests cover longer
 * sequences: closing and reopening, annotation round trips, running out of memory, bidirectional
 * analysis, trace-table rows and pairing, kept analyses, and streamed exports. These sequences
 * depend on state the commands share, such as which traces are open and which analyses are kept.
 */
#include "src/core/commands.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "src/core/bidirectional.h"
#include "src/core/trace_lines_text.h"
#include "src/core/trace_table.h"
#include "support/json_text.h"
#include "tests/helpers/sor_builder.h"
#include "tests/helpers/test_support.h"

namespace traceloom::core {
namespace {

using json = nlohmann::json;
using testing::read_file;
using testing::ScratchFolder;
using testing::TraceFile;
using testing::write_file;

// Each case runs against a folder holding "trace.sor" (already opened),
// "unplottable.sor" and "dir/"; "@" in texts stands for the folder's path.
struct CommandCase {
  // Used as the gtest test name, both by PrintTo and by the name generator passed to
  // INSTANTIATE_TEST_SUITE_P, so each name must be unique and contain only letters and digits.
  const char* name;
  // Passed to run_command exactly as written, so case and trailing spaces matter; CommandNameCase
  // and CommandNameTrailing rely on this.
  const char* command;
  // JSON text that is parsed with duplicate keys recorded separately, after each "@" has been
  // replaced by the scratch folder path.
  const char* args;
  // Compared as exact text, so key order and number formatting (for example 0.0 rather than 0) are
  // part of what each case checks.
  const char* reply;  // the reply text, or nullptr when an error is expected
  // The exact error message expected; it is only read when reply is nullptr, and its "@" marks are
  // expanded in the same way as the args.
  const char* error;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CommandCase& value, std::ostream* out) { *out << value.name; }

// Several rules can be read from these rows. Argument errors name the first key that fails in the
// command's own key order: with a missing path and a bad dataB64, the path is reported. A
// duplicate field is reported before a missing field. Duplicates under keys the command ignores do
// not matter, but duplicates nested inside a member it reads do. Floats are echoed in plain
// decimal, so 1e-7 shows as 0.0000001 and 1e20 as 100000000000000000000.0.
const CommandCase kCases[] = {
    {"UnknownCommand", "nope", "{}", nullptr, "command nope not found"},
    {"CommandNameCase", "Open_sorfile", "{}", nullptr, "command Open_sorfile not found"},
    {"CommandNameTrailing", "get_summary ", "{}", nullptr, "command get_summary  not found"},
    {"MissingPath", "open_sorfile", "{}", nullptr,
     "invalid args `path` for command `open_sorfile`: command open_sorfile missing required key path"},
    {"ArgsNotAnObject", "get_sorfile", "[]", nullptr,
     "invalid args `path` for command `get_sorfile`: command get_sorfile missing required key path"},
    {"PathCaseMatters", "get_summary", R"({"Path": "@/trace.sor"})", nullptr,
     "invalid args `path` for command `get_summary`: command get_summary missing required key path"},
    {"PathInteger", "open_sorfile", R"({"path": 5})", nullptr,
     "invalid args `path` for command `open_sorfile`: invalid type: integer `5`, expected a string"},
    {"PathNegative", "open_sorfile", R"({"path": -5})", nullptr,
     "invalid args `path` for command `open_sorfile`: invalid type: integer `-5`, expected a string"},
    {"PathFloat", "get_sorfile", R"({"path": 1.5})", nullptr,
     "invalid args `path` for command `get_sorfile`: invalid type: floating point `1.5`, expected a string"},
    {"PathTinyFloat", "get_sorfile", R"({"path": 1e-7})", nullptr,
     "invalid args `path` for command `get_sorfile`: invalid type: floating point `0.0000001`, expected a string"},
    {"PathHugeFloat", "get_sorfile", R"({"path": 1e20})", nullptr,
     "invalid args `path` for command `get_sorfile`: invalid type: floating point `100000000000000000000.0`, expected a string"},
    {"PathNegativeWholeFloat", "get_sorfile", R"({"path": -2.0})", nullptr,
     "invalid args `path` for command `get_sorfile`: invalid type: floating point `-2.0`, expected a string"},
    {"PathBoolean", "load_annotations", R"({"path": true})", nullptr,
     "invalid args `path` for command `load_annotations`: invalid type: boolean `true`, expected a string"},
    {"PathNull", "reveal_in_finder", R"({"path": null})", nullptr,
     "invalid args `path` for command `reveal_in_finder`: invalid type: null, expected a string"},
    {"PathArray", "get_summary", R"({"path": []})", nullptr,
     "invalid args `path` for command `get_summary`: invalid type: sequence, expected a string"},
    {"PathObject", "get_summary", R"({"path": {}})", nullptr,
     "invalid args `path` for command `get_summary`: invalid type: map, expected a string"},
    {"DataNumber", "save_png", R"({"path": "@/out.png", "dataB64": 5})", nullptr,
     "invalid args `dataB64` for command `save_png`: invalid type: integer `5`, expected a string"},
    {"PathCheckedFirst", "save_png", R"({"dataB64": 5})", nullptr,
     "invalid args `path` for command `save_png`: command save_png missing required key path"},
    {"MissingAnnotations", "save_annotations", R"({"path": "@/trace.sor"})", nullptr,
     "invalid args `annotations` for command `save_annotations`: command save_annotations missing required key annotations"},
    {"MarkerWithoutCreatedAt", "save_annotations",
     R"({"path": "@/trace.sor", "annotations": {"markers": [{"distance_m": 1, "tag": "t", "note": ""}]}})", nullptr,
     "invalid args `annotations` for command `save_annotations`: missing field `created_at`"},
    {"AnnotationsString", "save_annotations", R"({"path": "@/trace.sor", "annotations": "x"})", nullptr,
     "invalid args `annotations` for command `save_annotations`: invalid type: string \"x\", expected struct Annotations"},
    {"AnnotationsMemberTwice", "save_annotations",
     R"({"path": "@/trace.sor", "annotations": {"markers": [], "markers": []}})", nullptr,
     "invalid args `annotations` for command `save_annotations`: duplicate field `markers`"},
    {"MarkerMemberTwice", "save_annotations",
     R"({"path": "@/trace.sor", "annotations": {"markers": [{"distance_m": 1, "tag": "a", "tag": "b", "note": "", "created_at": 0}]}})",
     nullptr, "invalid args `annotations` for command `save_annotations`: duplicate field `tag`"},
    {"CursorMemberTwice", "save_annotations",
     R"({"path": "@/trace.sor", "annotations": {"cursors": [{"label": "A", "distance_m": 1, "distance_m": 2}]}})",
     nullptr, "invalid args `annotations` for command `save_annotations`: duplicate field `distance_m`"},
    {"UnknownMemberTwice", "save_annotations",
     R"({"path": "@/trace.sor", "annotations": {"x": 1, "x": 2}})", nullptr,
     "invalid args `annotations` for command `save_annotations`: duplicate field `x`"},
    {"TwiceInsideASkippedMember", "save_annotations",
     R"({"path": "@/trace.sor", "annotations": {"x": {"y": 1, "y": 2}}})", nullptr,
     "invalid args `annotations` for command `save_annotations`: duplicate field `y`"},
    {"MemberTwiceBeforeMissingField", "save_annotations",
     R"({"path": "@/trace.sor", "annotations": {"markers": [{"tag": "a"}], "cursors": [], "cursors": []}})", nullptr,
     "invalid args `annotations` for command `save_annotations`: duplicate field `cursors`"},
    {"PathCheckedBeforeMemberTwice", "save_annotations",
     R"({"annotations": {"markers": [], "markers": []}})", nullptr,
     "invalid args `path` for command `save_annotations`: command save_annotations missing required key path"},
    {"PathTwice", "open_sorfile", R"({"path": "@/trace.sor", "path": "@/trace.sor"})", nullptr,
     "invalid args `path` for command `open_sorfile`: duplicate field `path`"},
    {"DataTwice", "save_png", R"({"path": "@/out.png", "dataB64": "", "dataB64": ""})", nullptr,
     "invalid args `dataB64` for command `save_png`: duplicate field `dataB64`"},
    {"UnusedKeyTwice", "open_sorfile", R"({"path": "@/trace.sor", "extra": 1, "extra": {"a": 1, "a": 2}})",
     "\"@/trace.sor\"", nullptr},
    {"OpenReturnsPath", "open_sorfile", R"({"path": "@/trace.sor", "extra": 1})", "\"@/trace.sor\"", nullptr},
    {"OpenMissing", "open_sorfile", R"({"path": "@/missing.sor"})", nullptr, "Failed to open provided file"},
    {"OpenFolder", "open_sorfile", R"({"path": "@/dir"})", nullptr, "Unable to read file data"},
    {"OpenUnplottable", "open_sorfile", R"({"path": "@/unplottable.sor"})", nullptr, "Unable to load OTDR file data"},
    {"SummaryReply", "get_summary", R"({"path": "@/trace.sor"})",
     R"({"graph":[[0.0,20.0],[0.20421829564032698,19.996]]})", nullptr},
    {"SummaryNeverOpened", "get_summary", R"({"path": "@/other.sor"})", nullptr,
     "Unable to retrieve summary data for path"},
    {"RecordNeverOpened", "get_sorfile", R"({"path": "@/other.sor"})", nullptr,
     "Unable to retrieve SOR data for path"},
    {"LoadNothing", "load_annotations", R"({"path": "@/trace.sor"})", R"({"cursors":[],"markers":[]})", nullptr},
    {"SaveAnnotations", "save_annotations",
     R"({"path": "@/trace.sor", "annotations": {"cursors": [{"label": "A", "distance_m": 5}]}})", "null", nullptr},
    {"SaveAnnotationsMissingFolder", "save_annotations",
     R"({"path": "@/missing/trace.sor", "annotations": {}})", nullptr, "Failed to create annotations sidecar"},
    {"SavePng", "save_png", R"({"path": "@/out.png", "dataB64": "TWFu"})", "null", nullptr},
    {"SavePngBadBase64", "save_png", R"({"path": "@/out.png", "dataB64": "TWFu\n"})", nullptr,
     "Invalid base64: Invalid byte 10, offset 4."},
    {"SavePngFolder", "save_png", R"({"path": "@/dir", "dataB64": ""})", nullptr,
     "Failed to create file: Is a directory (os error 21)"},
    {"BidirMissingPathA", "analyse_bidirectional", R"({"path_b": "@/trace.sor"})", nullptr,
     "invalid args `path_a` for command `analyse_bidirectional`: command analyse_bidirectional missing required key path_a"},
    {"BidirPathBNumber", "analyse_bidirectional", R"({"path_a": "@/trace.sor", "path_b": 5})", nullptr,
     "invalid args `path_b` for command `analyse_bidirectional`: invalid type: integer `5`, expected a string"},
    {"BidirToleranceText", "analyse_bidirectional",
     R"({"path_a": "@/trace.sor", "path_b": "@/trace.sor", "tolerance_m": "10"})", nullptr,
     "invalid args `tolerance_m` for command `analyse_bidirectional`: invalid type: string \"10\", expected f64"},
    {"BidirToleranceNegative", "analyse_bidirectional",
     R"({"path_a": "@/trace.sor", "path_b": "@/trace.sor", "tolerance_m": -1.5})", nullptr,
     "invalid args `tolerance_m` for command `analyse_bidirectional`: invalid value: floating point `-1.5`, expected a distance of at least 0 m"},
    {"BidirToleranceTwice", "analyse_bidirectional",
     R"({"path_a": "@/trace.sor", "path_b": "@/trace.sor", "tolerance_m": 1, "tolerance_m": 2})", nullptr,
     "invalid args `tolerance_m` for command `analyse_bidirectional`: duplicate field `tolerance_m`"},
    {"BidirLimitNull", "analyse_bidirectional",
     R"({"path_a": "@/trace.sor", "path_b": "@/trace.sor", "max_reflectance_db": null})", nullptr,
     "invalid args `max_reflectance_db` for command `analyse_bidirectional`: invalid type: null, expected f64"},
    {"BidirPathNotOpen", "analyse_bidirectional", R"({"path_a": "@/trace.sor", "path_b": "@/other.sor"})", nullptr,
     "Unable to retrieve SOR data for path"},
    {"BidirNoKeyEvents", "analyse_bidirectional", R"({"path_a": "@/trace.sor", "path_b": "@/trace.sor"})", nullptr,
     "Trace has no key events: @/trace.sor"},
    {"TableMissingPaths", "get_trace_table", "{}", nullptr,
     "invalid args `paths` for command `get_trace_table`: command get_trace_table missing required key paths"},
    {"TablePathsText", "get_trace_table", R"({"paths": "@/trace.sor"})", nullptr,
     "invalid args `paths` for command `get_trace_table`: invalid type: string \"@/trace.sor\", expected a sequence"},
    {"TablePathNumber", "get_trace_table", R"({"paths": ["@/trace.sor", 5]})", nullptr,
     "invalid args `paths` for command `get_trace_table`: invalid type: integer `5`, expected a string"},
    {"TableThresholdText", "get_trace_table", R"({"paths": [], "loss_threshold_db": "0.1"})", nullptr,
     "invalid args `loss_threshold_db` for command `get_trace_table`: invalid type: string \"0.1\", expected f64"},
    {"TableLimitNull", "get_trace_table", R"({"paths": [], "max_reflective_loss_db": null})", nullptr,
     "invalid args `max_reflective_loss_db` for command `get_trace_table`: invalid type: null, expected f64"},
    {"TablePathsTwice", "get_trace_table", R"({"paths": [], "paths": []})", nullptr,
     "invalid args `paths` for command `get_trace_table`: duplicate field `paths`"},
    {"TableNoPaths", "get_trace_table", R"({"paths": []})", "[]", nullptr},
    {"TablePathNotOpen", "get_trace_table", R"({"paths": ["@/other.sor"]})",
     R"([{"attenuation_db_per_km":null,"cable_id":null,"end_to_end_loss_db":null,)"
     R"("error":"Unable to retrieve SOR data for path","fibre_end_event":null,"fibre_id":null,"fibre_length_m":null,)"
     R"("file_name":"other.sor","kind":"trace","limits_name":null,"link_attenuation_db_per_km":null,"link_end_event":null,)"
     R"("link_end_m":null,"link_length_m":null,"link_loss_db":null,"link_start_event":null,"link_start_m":null,)"
     R"("location_a":null,"location_b":null,"optical_return_loss_db":null,)"
     R"("pass":null,"path":"@/other.sor","pulse_width_ns":null,"reasons":[],"shown_events":0,"verdict":null,)"
     R"("warnings":[],"wavelength_nm":null,)"
     R"("worst_non_reflective_loss_db":null,"worst_reflectance_db":null,"worst_reflective_loss_db":null}])",
     nullptr},
    {"TableOpenTraceWithoutEvents", "get_trace_table", R"({"paths": ["@/trace.sor"], "limits_name": "Contract A"})",
     R"([{"attenuation_db_per_km":null,"cable_id":null,"end_to_end_loss_db":null,)"
     R"("error":null,"fibre_end_event":null,"fibre_id":null,"fibre_length_m":null,)"
     R"("file_name":"trace.sor","kind":"trace","limits_name":"Contract A","link_attenuation_db_per_km":null,"link_end_event":null,)"
     R"("link_end_m":null,"link_length_m":null,"link_loss_db":null,"link_start_event":null,"link_start_m":null,)"
     R"("location_a":null,"location_b":null,"optical_return_loss_db":null,)"
     R"("pass":null,"path":"@/trace.sor","pulse_width_ns":10,"reasons":[],"shown_events":0,"verdict":null,)"
     R"("warnings":["No key events: nothing to judge"],"wavelength_nm":null,)"
     R"("worst_non_reflective_loss_db":null,"worst_reflectance_db":null,"worst_reflective_loss_db":null}])",
     nullptr},
    {"TableCordNegative", "get_trace_table", R"({"paths": [], "launch_cord_m": -5})", nullptr,
     "invalid args `launch_cord_m` for command `get_trace_table`: not a cord length in metres (a number of at least "
     "0): -5"},
    {"TableCordText", "get_trace_table", R"({"paths": [], "receive_cord_m": "1000"})", nullptr,
     "invalid args `receive_cord_m` for command `get_trace_table`: not a cord length in metres (a number of at least "
     "0): \"1000\""},
    {"TableLinkLimitNegative", "get_trace_table", R"({"paths": [], "max_attenuation_db_per_km": -0.2})", nullptr,
     "invalid args `max_attenuation_db_per_km` for command `get_trace_table`: not a limit (a number of at least 0, "
     "or null for off): -0.2"},
    {"TableLinkLimitNullIsOff", "get_trace_table", R"({"paths": [], "max_link_loss_db": null})", "[]", nullptr},
    {"TableLimitsNameNumber", "get_trace_table", R"({"paths": [], "limits_name": 3})", nullptr,
     "invalid args `limits_name` for command `get_trace_table`: invalid type: integer `3`, expected a string"},
    {"TableToleranceNegative", "get_trace_table", R"({"paths": [], "tolerance_m": -1})", nullptr,
     "invalid args `tolerance_m` for command `get_trace_table`: invalid value: integer `-1`, expected a distance of "
     "at least 0 m"},
    {"TablePairedNotASequence", "get_trace_table", R"({"paths": [], "paired": {"a": "@/trace.sor"}})", nullptr,
     "invalid args `paired` for command `get_trace_table`: invalid type: map, expected a sequence"},
    {"TablePairedPathAlone", "get_trace_table", R"({"paths": [], "paired": ["@/trace.sor"]})", nullptr,
     "invalid args `paired` for command `get_trace_table`: invalid type: string \"@/trace.sor\", expected struct "
     "HandPair"},
    {"TablePairedWithoutB", "get_trace_table", R"({"paths": [], "paired": [{"a": "@/trace.sor"}]})", nullptr,
     "invalid args `paired` for command `get_trace_table`: missing field `b`"},
    {"TablePairedPathNumber", "get_trace_table", R"({"paths": [], "paired": [{"a": "@/trace.sor", "b": 7}]})",
     nullptr, "invalid args `paired` for command `get_trace_table`: invalid type: integer `7`, expected a string"},
    {"TablePairedMemberTwice", "get_trace_table",
     R"({"paths": [], "paired": [{"a": "@/trace.sor", "b": "@/x.sor", "b": "@/y.sor"}]})", nullptr,
     "invalid args `paired` for command `get_trace_table`: duplicate field `b`"},
    {"TableUnpairedPath", "get_trace_table", R"({"paths": [], "unpaired": "@/trace.sor"})", nullptr,
     "invalid args `unpaired` for command `get_trace_table`: invalid type: string \"@/trace.sor\", expected a "
     "sequence"},
    {"TableUnpairedNull", "get_trace_table", R"({"paths": [], "unpaired": [null]})", nullptr,
     "invalid args `unpaired` for command `get_trace_table`: invalid type: null, expected a string"},
    {"TableHandPairOfATraceNotListed", "get_trace_table",
     R"({"paths": [], "paired": [{"a": "@/trace.sor", "b": "@/other.sor"}], "unpaired": ["@/x.sor"]})", "[]",
     nullptr},
    {"BidirCordNegative", "analyse_bidirectional",
     R"({"path_a": "@/trace.sor", "path_b": "@/trace.sor", "receive_cord_m": -1})", nullptr,
     "invalid args `receive_cord_m` for command `analyse_bidirectional`: not a cord length in metres (a number of "
     "at least 0): -1"},
    {"BeginExport", "begin_export", R"({"path": "@/batch.pdf"})", R"("export-1")", nullptr},
    {"BeginExportPathNumber", "begin_export", R"({"path": 5})", nullptr,
     "invalid args `path` for command `begin_export`: invalid type: integer `5`, expected a string"},
    {"BeginExportFolder", "begin_export", R"({"path": "@/dir"})", nullptr,
     "Failed to create file: Is a directory (os error 21)"},
    {"BeginExportMissingFolder", "begin_export", R"({"path": "@/missing/batch.pdf"})", nullptr,
     "Failed to create file: No such file or directory (os error 2)"},
    {"BeginExportEmptyPath", "begin_export", R"({"path": ""})", nullptr,
     "Failed to create file: No such file or directory (os error 2)"},
    {"AppendExportMissingData", "append_export", R"({"token": "export-1"})", nullptr,
     "invalid args `dataB64` for command `append_export`: command append_export missing required key dataB64"},
    {"AppendExportNotInProgress", "append_export", R"({"token": "export-1", "dataB64": "TWFu"})", nullptr,
     "No export in progress: export-1"},
    {"FinishExportNotInProgress", "finish_export", R"({"token": "export-7"})", nullptr,
     "No export in progress: export-7"},
    {"FinishExportTokenNull", "finish_export", R"({"token": null})", nullptr,
     "invalid args `token` for command `finish_export`: invalid type: null, expected a string"},
    {"AbortExportNotInProgress", "abort_export", R"({"token": "export-7"})", "null", nullptr},
    {"CloseNeverOpened", "close_sorfile", R"({"path": "@/other.sor"})", "null", nullptr},
    {"ClosePathNumber", "close_sorfile", R"({"path": 5})", nullptr,
     "invalid args `path` for command `close_sorfile`: invalid type: integer `5`, expected a string"},
};

// Returns the text with every "@" replaced by the folder path. For example, "@/trace.sor" with
// folder "/tmp/x" becomes "/tmp/x/trace.sor".
std::string in_folder(std::string text, const std::string& folder) {
  // Each search resumes just past the inserted folder text, so an "@" that occurs inside the
  // folder path itself is never replaced again.
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + folder.size())) {
    text.replace(at, 1, folder);
  }
  return text;
}

// The fixture serves both the parameterised table and the TEST_F cases, so all of them start from
// the same prepared folder and state.
class Commands : public ::testing::TestWithParam<CommandCase> {
 protected:
  // Builds the three entries the table cases expect, then opens trace.sor so that commands which
  // need an open trace can succeed.
  void SetUp() override {
    TraceFile trace;
    // A single group of two samples; the SummaryReply case expects exactly two graph points from
    // this trace.
    trace.groups = {{1000, {45535, 45539}}};
    write_file(folder_ / "trace.sor", trace.bytes());
    TraceFile unplottable;
    // Without data spacing the file can still be read, but opening it fails with "Unable to load
    // OTDR file data"; the OpenUnplottable case checks this.
    unplottable.data_spacing.clear();
    write_file(folder_ / "unplottable.sor", unplottable.bytes());
    // The directory is the target of OpenFolder, SavePngFolder and BeginExportFolder, which check
    // how a path naming a directory is rejected.
    std::filesystem::create_directory(folder_ / "dir");
    // If this open fails, the fatal assertion stops SetUp and gtest skips the test body, so no
    // case runs without trace.sor open.
    ASSERT_TRUE(run_command(state_, "open_sorfile", {{"path", folder_ / "trace.sor"}}));
  }

  // A new folder for each test, so files written by one case (sidecars, PNGs, exports) cannot
  // affect another.
  ScratchFolder folder_;
  // Collects what the state writes to its log; ArgumentErrorsRunNothing compares this text
  // exactly.
  std::ostringstream log_;
  // Declared after log_ because members are built in declaration order and the state keeps log_;
  // log_ therefore exists before the state and outlives it.
  OpenedTraces state_{log_};
};

// Closing a trace removes it completely: record and summary lookups fail, is_open reports false,
// and a second open brings it back.
TEST_F(Commands, AClosedTraceIsForgottenUntilOpenedAgain) {
  const json path{{"path", folder_ / "trace.sor"}};
  ASSERT_EQ(run_command(state_, "close_sorfile", path).value(), "null");
  EXPECT_EQ(run_command(state_, "get_sorfile", path).error().message(), kNoRecord);
  EXPECT_EQ(run_command(state_, "get_summary", path).error().message(), kNoSummary);
  EXPECT_FALSE(state_.is_open(folder_ / "trace.sor"));
  // Closing a path that is not open is not an error; it replies null, just as CloseNeverOpened
  // does for a path never opened.
  EXPECT_EQ(run_command(state_, "close_sorfile", path).value(), "null");

  ASSERT_TRUE(run_command(state_, "open_sorfile", path));
  EXPECT_TRUE(run_command(state_, "get_summary", path));
}

// Runs one table row: it expands "@", parses the args while recording duplicates, and compares
// either the reply or the error text.
TEST_P(Commands, MatchTable) {
  const std::string folder = folder_.path().string();
  // The parsed object can hold only one value per key, so repeated keys are returned separately
  // along with their JSON pointer; this lets run_command report them.
  const auto args = parse_json_noting_duplicates(in_folder(GetParam().args, folder), json::json_pointer());
  ASSERT_TRUE(args) << args.error().message();
  // Duplicates are passed as a separate argument; without them, cases such as PathTwice would run
  // with only one of the values.
  auto reply = run_command(state_, GetParam().command, args->value, args->duplicates);
  // A non-null reply in the row means success is expected; otherwise the row's error text must
  // match exactly.
  if (GetParam().reply != nullptr) {
    ASSERT_TRUE(reply) << reply.error().message();
    EXPECT_EQ(*reply, in_folder(GetParam().reply, folder));
  } else {
    // On an unexpected success, the failure message prints the reply that came back instead of an
    // error.
    ASSERT_FALSE(reply) << *reply;
    EXPECT_EQ(reply.error().message(), in_folder(GetParam().error, folder));
  }
}

// Each instance is named after the row's name field, so a failing row shows as, for example,
// Table/Commands.MatchTable/PathTwice.
INSTANTIATE_TEST_SUITE_P(Table, Commands, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every command here fails on its arguments, and the test checks that none of them wrote files or
// log lines before failing.
TEST_F(Commands, ArgumentErrorsRunNothing) {
  // The annotations sidecar sits next to the trace under the trace's own file name plus
  // ".annotations.json".
  const std::string sidecar = folder_ / "trace.sor.annotations.json";
  write_file(sidecar, "{\n  \"markers\": [],\n  \"cursors\": []\n}");
  EXPECT_FALSE(run_command(state_, "save_annotations",
                           {{"path", folder_ / "trace.sor"}, {"annotations", {{"markers", {{{"tag", "t"}}}}}}}));
  EXPECT_EQ(read_file(sidecar), "{\n  \"markers\": [],\n  \"cursors\": []\n}");
  // This is a duplicate record of the kind the parser would produce for "cursors" repeated inside
  // "annotations"; here it is passed in by hand.
  const DuplicateMember cursors_twice{json::json_pointer("/annotations"), "cursors"};
  // These args are valid in themselves; only the supplied duplicate record makes the save fail,
  // and the sidecar must be left untouched.
  EXPECT_FALSE(run_command(state_, "save_annotations",
                           {{"path", folder_ / "trace.sor"}, {"annotations", {{"cursors", json::array()}}}},
                           {&cursors_twice, 1}));
  EXPECT_EQ(read_file(sidecar), "{\n  \"markers\": [],\n  \"cursors\": []\n}");
  // A dataB64 that is not a string must fail before the PNG file is created.
  EXPECT_FALSE(run_command(state_, "save_png", {{"path", folder_ / "new.png"}, {"dataB64", 5}}));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "new.png"));
  // A null path is rejected before any opening starts, so it adds no "Opening" line to the log.
  EXPECT_FALSE(run_command(state_, "open_sorfile", {{"path", nullptr}}));
  // The only log line is the one written when SetUp opened trace.sor.
  EXPECT_EQ(log_.str(), "Opening '" + (folder_ / "trace.sor") + "'\n");
}

// Annotations saved through the command read back through load_annotations with the same content.
TEST_F(Commands, SavedAnnotationsLoadBack) {
  const json annotations = json::parse(
      R"({"markers": [{"distance_m": 12.5, "tag": "splice", "note": "é", "created_at": 1747300000}],
          "cursors": [{"label": "A", "distance_m": 3}]})");
  ASSERT_TRUE(run_command(state_, "save_annotations", {{"path", folder_ / "trace.sor"}, {"annotations", annotations}}));
  auto loaded = run_command(state_, "load_annotations", {{"path", folder_ / "trace.sor"}});
  ASSERT_TRUE(loaded);
  // The reply lists keys in sorted order and writes distance_m 3 as 3.0. created_at stays an
  // integer, and "é" comes back as raw UTF-8 rather than an escape.
  EXPECT_EQ(*loaded,
            R"({"cursors":[{"distance_m":3.0,"label":"A"}],"markers":[{"created_at":1747300000,"distance_m":12.5,"note":"é","tag":"splice"}]})");
}

// Bytes after an embedded NUL still count as part of the sidecar, so the trailing "junk" makes the
// whole file malformed instead of being ignored.
TEST_F(Commands, SidecarWithBytesAfterANulIsMalformed) {
  write_file(folder_ / "trace.sor.annotations.json", std::string(R"({"markers":[]})") + '\0' + "junk");
  auto loaded = run_command(state_, "load_annotations", {{"path", folder_ / "trace.sor"}});
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().message(), "Annotations sidecar is malformed JSON");
}

#if defined(__SANITIZE_ADDRESS__)
// GCC signals AddressSanitizer with __SANITIZE_ADDRESS__, and Clang with
// __has_feature(address_sanitizer); either one sets the flag used below.
#define TRACELOOM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRACELOOM_ADDRESS_SANITIZER 1
#endif
#endif

#ifndef TRACELOOM_ADDRESS_SANITIZER
// The process's address space in bytes, as the kernel counts it for RLIMIT_AS.
std::size_t address_space_in_use() {
  // The first field of /proc/self/statm is the total program size in pages, which is the quantity
  // that RLIMIT_AS limits.
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  // If the file cannot be read, pages stays 0 and the function returns 0.
  statm >> pages;
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}
#endif

// A summary too large for the memory that remains must come back as an error reply rather than
// ending the process.
TEST_F(Commands, RunningOutOfMemoryIsAnErrorReply) {
#ifdef TRACELOOM_ADDRESS_SANITIZER
  // AddressSanitizer reserves large amounts of address space, so under it any limit tight enough
  // to matter would break the process before the command runs.
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
#else
  TraceFile trace;
  // A million samples make the summary reply large enough to exceed the small margin left below
  // the limit.
  trace.groups = {{1000, std::vector<std::uint16_t>(1'000'000, 45535)}};
  write_file(folder_ / "long.sor", trace.bytes());
  // The trace is opened in the parent, before any limit is set, so only building the summary runs
  // under the cap.
  ASSERT_TRUE(run_command(state_, "open_sorfile", {{"path", folder_ / "long.sor"}}));
  // The limit is applied in a child process, so failed allocations there leave the test process
  // untouched; only the returned text comes back.
  const std::string text = testing::text_from_child([&] {
    // The summary's reply needs tens of megabytes; leave it a few.
    const rlim_t limit = address_space_in_use() + 4 * 1024 * 1024;
    const struct rlimit cap {limit, limit};
    ::setrlimit(RLIMIT_AS, &cap);
    auto reply = run_command(state_, "get_summary", {{"path", folder_ / "long.sor"}});
    // On success the child returns "succeeded", so a missing failure shows up as a readable
    // mismatch against the expected error.
    return reply ? std::string("succeeded") : reply.error().message();
  });
  EXPECT_EQ(text, "command get_summary failed: out of memory");
#endif
}

// With these degenerate values the summary points are not finite, and the reply must still be
// valid JSON with those points written as null.
TEST_F(Commands, NonFiniteSummaryValuesReachThePageAsNull) {
  TraceFile trace;
  trace.group_index = 0;
  trace.groups = {{0, {1, 2}}};
  write_file(folder_ / "degenerate.sor", trace.bytes());
  ASSERT_TRUE(run_command(state_, "open_sorfile", {{"path", folder_ / "degenerate.sor"}}));
  EXPECT_EQ(run_command(state_, "get_summary", {{"path", folder_ / "degenerate.sor"}}).value(),
            R"({"graph":[[null,null],[null,null]]})");
}

// Two shots of one fibre taken from opposite ends are matched event by event. Defaults apply
// first; then a caller-supplied limit changes the verdicts.
TEST_F(Commands, BidirectionalReplyHasSortedKeysNullsAndTheCallersLimits) {
  // Each shot has a launch event, a splice at splice_time and an end event at 489674. Since 195870
  // + 293804 = 489674, the splice in a.sor and in b.sor is the same point seen from the two ends.
  const auto shot = [](std::int32_t splice_time) {
    TraceFile file;
    file.nominal_wavelength = 1550;
    // The minimum int32 reflectance on the launch event comes back as reflectance_a_to_b_db null
    // in the reply below.
    file.key_events = {{.time = 0, .loss = 250, .reflectance = std::numeric_limits<std::int32_t>::min(), .code = "1F9999"},
                       {.time = splice_time, .loss = 100},
                       {.time = 489674, .reflectance = -60000, .end_to_end_loss = 3000, .optical_return_loss = 40000}};
    return file.bytes();
  };
  // The two calls differ only in the splice time, which places the splice for the view from each
  // end.
  write_file(folder_ / "a.sor", shot(195870));
  write_file(folder_ / "b.sor", shot(293804));
  ASSERT_TRUE(run_command(state_, "open_sorfile", {{"path", folder_ / "a.sor"}}));
  ASSERT_TRUE(run_command(state_, "open_sorfile", {{"path", folder_ / "b.sor"}}));
  const json args = {{"path_a", folder_ / "a.sor"}, {"path_b", folder_ / "b.sor"}};
  auto reply = run_command(state_, "analyse_bidirectional", args);
  ASSERT_TRUE(reply) << reply.error().message();
  // A's launch event pairs with B's end event (event 3). The average 0.125 is (0.25 + 0.0) / 2,
  // and the reply's keys are in sorted order.
  EXPECT_TRUE(reply->starts_with(R"({"events":[{"event_a":1,"event_b":3,"in_link":true,)"
                                 R"("kind":"Found event - reflective","loss_a_to_b_db":0.25,)"
                                 R"("loss_a_to_b_source":"instrument","loss_average_db":0.125,"loss_b_to_a_db":0.0,)"
                                 R"("loss_b_to_a_source":"instrument","pass":true,"position_a_to_b_m":0.0,)"
                                 R"("position_b_to_a_m":0.0,"position_m":0.0,)"
                                 R"("reasons":[],"reflectance_a_to_b_db":null,"reflectance_b_to_a_db":-60.0,)"
                                 R"("seen_from":"both","unmeasured_reason":null,"verdict":"pass"})"))
      << *reply;
  const json result = json::parse(*reply);
  // No tolerance_m was given, so the reply reports a tolerance of about 50 m.
  EXPECT_NEAR(result["tolerance_m"].get<double>(), 50.0, 0.001);
  EXPECT_EQ(result["events"][1]["loss_average_db"], 0.1);
  EXPECT_EQ(result["events"][1]["pass"], true);
  EXPECT_EQ(result["link"]["end_to_end_loss_average_db"], 3.0);
  EXPECT_EQ(result["link"]["pass"], true);
  // B's fibre end lies at A's launch: its -60 dB is shown, but as B's open end it is not judged.
  EXPECT_EQ(result["events"][0]["verdict"], "pass");

  // With a non-reflective limit of 0.05 dB, the splice's 0.1 dB in each direction now fails, and
  // so does the link.
  json strict = args;
  strict["max_non_reflective_loss_db"] = 0.05;
  auto judged = run_command(state_, "analyse_bidirectional", strict);
  ASSERT_TRUE(judged) << judged.error().message();
  EXPECT_EQ(json::parse(*judged)["events"][1]["pass"], false);
  EXPECT_EQ(json::parse(*judged)["link"]["pass"], false);
  EXPECT_EQ(json::parse(*judged)["link"]["verdict"], "fail");
  // The reason gives the event number, its position in metres with thousands separators, the
  // measured loss to three decimals and the limit as given.
  EXPECT_EQ(json::parse(*judged)["link"]["reasons"][0]["text"],
            "Event 2 at 4,000.02 m: splice loss 0.100 dB > 0.05 dB");
  // Only the splice fails, so the link's list of reasons is the same as that event's list.
  EXPECT_EQ(json::parse(*judged)["events"][1]["reasons"], json::parse(*judged)["link"]["reasons"]);
}

// The table has one row per requested path, in request order. Default thresholds decide which
// events count as shown, and caller settings change the verdicts.
TEST_F(Commands, TableRowsFollowThePathsAndTheCallersSettings) {
  TraceFile trace;
  trace.nominal_wavelength = 1310;
  trace.key_events = {{.time = 0, .loss = 400, .reflectance = -50000, .code = "1F9999"},
                      {.time = 97935, .loss = 40},
                      {.time = 195870, .reflectance = -20000, .code = "1E9999", .end_to_end_loss = 600}};
  write_file(folder_ / "events.sor", trace.bytes());
  ASSERT_TRUE(run_command(state_, "open_sorfile", {{"path", folder_ / "events.sor"}}));
  // events.sor is listed twice and other.sor was never opened; both cases must still produce a
  // row.
  const json paths = {folder_ / "events.sor", folder_ / "other.sor", folder_ / "events.sor"};
  auto reply = run_command(state_, "get_trace_table", {{"paths", paths}});
  ASSERT_TRUE(reply) << reply.error().message();
  json rows = json::parse(*reply);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["path"], folder_ / "events.sor");
  EXPECT_EQ(rows[1]["error"], "Unable to retrieve SOR data for path");
  // A repeated path produces an identical row instead of being merged or dropped.
  EXPECT_EQ(rows[2], rows[0]);
  EXPECT_EQ(rows[0]["wavelength_nm"], 1310);
  EXPECT_EQ(rows[0]["shown_events"], 1);  // the splice's 0.04 dB is below 0.05 dB
  EXPECT_EQ(rows[0]["pass"], true);       // the fibre end's -20 dB reflectance is its open end, not judged
  EXPECT_EQ(rows[0]["verdict"], "pass");
  EXPECT_EQ(rows[0]["fibre_end_event"], 3);

  // The lower loss threshold brings the 0.04 dB splice into view. The reflectance threshold of -45
  // hides the launch's -50 dB, and the 0.3 dB reflective limit fails the launch connector's 0.4
  // dB.
  json strict = {{"paths", {folder_ / "events.sor"}},
                 {"max_reflective_loss_db", 0.3},
                 {"loss_threshold_db", 0.04},
                 {"reflectance_threshold_db", -45}};
  auto judged = run_command(state_, "get_trace_table", strict);
  ASSERT_TRUE(judged) << judged.error().message();
  rows = json::parse(*judged);
  EXPECT_EQ(rows[0]["shown_events"], 1);  // the splice now shows, the launch's -50 dB does not
  EXPECT_EQ(rows[0]["verdict"], "fail");  // the launch connector's 0.4 dB
  EXPECT_EQ(rows[0]["pass"], false);

  // A 2 km launch cord ends at the splice: the launch connector is cord, not judged.
  strict["launch_cord_m"] = 2000;
  // The same strict settings plus a launch cord, so any change in the verdict comes from the cord
  // alone.
  auto corded = run_command(state_, "get_trace_table", strict);
  ASSERT_TRUE(corded) << corded.error().message();
  rows = json::parse(*corded);
  EXPECT_EQ(rows[0]["verdict"], "pass");
  // The link now starts at the splice (event 2) and still ends at the fibre end (event 3).
  EXPECT_EQ(rows[0]["link_start_event"], 2);
  EXPECT_EQ(rows[0]["link_end_event"], 3);
}

// The cable sample as the window lists its folder: the four fibres shot from
// ELMDALE, then the four from MILLER.
std::vector<std::string> cable_paths() {
  // Builds the corpus file names; for example, "ELMMIL" with fibre 1 gives
  // "cable/ELMMIL0001_1550.sor".
  std::vector<std::string> paths;
  // Each const char* is copied into a std::string so that it can be joined with + below.
  for (const std::string from : {"ELMMIL", "MILELM"}) {
    for (int fibre = 1; fibre <= 4; ++fibre) {
      paths.push_back(testing::corpus_file("cable/" + from + "000" + std::to_string(fibre) + "_1550.sor"));
    }
  }
  return paths;
}

// With all eight cable shots open, the table merges each fibre's two shots into a single pair line
// whose parts match the single-trace row and the two-way analysis.
TEST_F(Commands, CableFolderGivesAPairLinePerFibreWithItsAnalysis) {
  const std::vector<std::string> paths = cable_paths();
  for (const std::string& path : paths) ASSERT_TRUE(run_command(state_, "open_sorfile", {{"path", path}}));
  const json cords = {{"launch_cord_m", 1000}, {"receive_cord_m", 1000}};
  json args = cords;
  args["paths"] = paths;
  auto reply = run_command(state_, "get_trace_table", args);
  ASSERT_TRUE(reply) << reply.error().message();
  const json lines = json::parse(*reply);
  ASSERT_EQ(lines.size(), 4u) << *reply;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& a = paths[i];
    // Shot i from ELMDALE pairs with shot 4 + i from MILLER, because cable_paths lists the MILLER
    // shots after all four ELMDALE ones.
    const std::string& b = paths[4 + i];
    SCOPED_TRACE(a);
    EXPECT_EQ(lines[i]["kind"], "pair");
    EXPECT_EQ(lines[i]["paths"], json::array({a, b}));
    EXPECT_EQ(lines[i]["by_hand"], false);
    EXPECT_EQ(lines[i]["analysis_error"], nullptr);

    // Each side is the trace's own row, and the analysis the "Both directions" view's.
    json alone = cords;
    alone["paths"] = {a};
    // A table of just path a, with the same cords, gives the row that the pair line should contain
    // as its "a" side.
    json row = json::parse(run_command(state_, "get_trace_table", alone).value())[0];
    EXPECT_EQ(row.at("kind"), "trace");
    // A pair's side carries no "kind", so it is removed before the rows are compared.
    row.erase("kind");
    EXPECT_EQ(lines[i]["a"], row);
    EXPECT_EQ(lines[i]["b"]["path"], b);
    json both = cords;
    both["path_a"] = a;
    both["path_b"] = b;
    EXPECT_EQ(lines[i]["analysis"], json::parse(run_command(state_, "analyse_bidirectional", both).value()));
  }
  // The view was served the analyses the table made.
  EXPECT_EQ(state_.analyses().size(), 4u);
}

// A hand pair wins over the name rule, and a path marked unpaired stays on its own. Any shot whose
// partner is used elsewhere also stays on its own.
TEST_F(Commands, HandPairsAndSplitsOverrideTheRule) {
  const std::vector<std::string> paths = cable_paths();
  for (const std::string& path : paths) ASSERT_TRUE(run_command(state_, "open_sorfile", {{"path", path}}));
  // MILLER's second fibre paired by hand with ELMDALE's first; ELMDALE's third split.
  const json args = {{"paths", paths},
                     {"paired", json::array({{{"a", paths[5]}, {"b", paths[0]}}})},
                     {"unpaired", {paths[2]}}};
  auto reply = run_command(state_, "get_trace_table", args);
  ASSERT_TRUE(reply) << reply.error().message();
  const json lines = json::parse(*reply);
  // Each entry is either the pair's two paths plus its by_hand flag, or a single path for a trace
  // line; the lines follow the order in which their first path appears in paths.
  const std::vector<std::pair<json, bool>> expected = {
      {json::array({paths[0], paths[5]}), true},  // A is the one listed first
      {paths[1], false},                          // its return shot is taken
      {paths[2], false},                          // split
      {json::array({paths[3], paths[7]}), false},
      {paths[4], false},                          // its fibre's other shot is taken
      {paths[6], false},                          // its other shot was split
  };
  ASSERT_EQ(lines.size(), expected.size()) << *reply;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& [shown, by_hand] = expected[i];
    if (shown.is_array()) {
      EXPECT_EQ(lines[i]["kind"], "pair");
      EXPECT_EQ(lines[i]["paths"], shown);
      EXPECT_EQ(lines[i]["by_hand"], by_hand);
      EXPECT_TRUE(lines[i]["analysis"].is_object());
    } else {
      EXPECT_EQ(lines[i]["kind"], "trace");
      EXPECT_EQ(lines[i]["path"], shown);
    }
  }
}

// One fibre of 10 km shot from both ends, named "F01_A.sor" and "F01_B.sor",
// its splice losing `splice_loss` (0.001 dB) in the shot from B.
std::string shot_of_f01(bool from_b, std::int16_t splice_loss = 100) {
  // Builds the same three-event layout as the bidirectional test, with the end event's code set
  // and a -50 dB launch reflectance.
  TraceFile file;
  file.nominal_wavelength = 1550;
  file.key_events = {{.time = 0, .loss = 250, .reflectance = -50000, .code = "1F9999"},
                     {.time = from_b ? 293804 : 195870, .loss = from_b ? splice_loss : std::int16_t{100}},
                     {.time = 489674, .reflectance = -60000, .code = "1E9999", .end_to_end_loss = 3000}};
  return file.bytes();
}

// A kept analysis is dropped when either of its traces is opened again or closed. Until that
// happens, the table uses the traces that are open, not the files on disk.
TEST_F(Commands, AKeptAnalysisGoesWhenATraceIsOpenedAgainOrClosed) {
  const std::string a = folder_ / "F01_A.sor";
  const std::string b = folder_ / "F01_B.sor";
  write_file(a, shot_of_f01(false));
  write_file(b, shot_of_f01(true));
  for (const std::string& path : {a, b}) ASSERT_TRUE(run_command(state_, "open_sorfile", {{"path", path}}));
  const auto table = [&](const json& args) {
    auto reply = run_command(state_, "get_trace_table", args);
    EXPECT_TRUE(reply) << reply.error().message();
    return reply ? json::parse(*reply) : json();
  };
  const json args = {{"paths", {a, b}}};
  // For example, with 100 in both shots the splice averages (0.1 + 0.1) / 2 = 0.1 dB.
  const auto splice_average = [&] { return table(args)[0]["analysis"]["events"][1]["loss_average_db"]; };
  EXPECT_EQ(splice_average(), 0.1);
  EXPECT_EQ(state_.analyses().size(), 1u);

  // What is open is what counts: the file changed on disk is read once opened again.
  write_file(b, shot_of_f01(true, 300));
  // B's file has changed, but the open copy has not, so the kept analysis still gives 0.1.
  EXPECT_EQ(splice_average(), 0.1);
  // Opening B again replaces its record and drops the analysis that used it.
  ASSERT_TRUE(run_command(state_, "open_sorfile", {{"path", b}}));
  EXPECT_EQ(state_.analyses().size(), 0u);
  // Now (0.1 + 0.3) / 2 = 0.2 dB, calculated from the newly read B.
  EXPECT_EQ(splice_average(), 0.2);

  // Closing B also leaves no kept analysis.
  ASSERT_TRUE(run_command(state_, "close_sorfile", {{"path", b}}));
  EXPECT_EQ(state_.analyses().size(), 0u);
  const json alone = table(args);
  ASSERT_EQ(alone.size(), 2u);
  EXPECT_EQ(alone[0]["kind"], "trace");
  EXPECT_EQ(alone[1]["error"], kNoRecord);  // a failed row never pairs by itself
  json by_hand = args;
  // A hand pair forces a pair line even when B has no record; the line then carries a null
  // analysis and the lookup error.
  by_hand["paired"] = json::array({{{"a", a}, {"b", b}}});
  const json failed = table(by_hand);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0]["kind"], "pair");
  EXPECT_EQ(failed[0]["analysis"], nullptr);
  EXPECT_EQ(failed[0]["analysis_error"], kNoRecord);
}

// The table sends its analyses as kept, already written: its reply is the
// one written afresh from each line's rows and analysis (one that fails
// included), asked the first time and asked again.
TEST_F(Commands, TableWithKeptAnalysesIsTheTableWrittenAfresh) {
  // The expected reply is assembled from the same building blocks: row functions, pair_line_json
  // and analyse_opened. It must match the command's reply text exactly, on the first call and on a
  // repeat call served from kept analyses.
  std::vector<std::string> paths = cable_paths();
  for (const std::string& path : paths) ASSERT_TRUE(run_command(state_, "open_sorfile", {{"path", path}}));
  // gone.sor is never written or opened, so its row and its pair's analysis both fail.
  const std::string gone = folder_ / "gone.sor";
  paths.push_back(gone);
  const json args = {{"paths", paths},
                     {"launch_cord_m", 1000},
                     {"max_link_loss_db", 14.5},
                     {"paired", json::array({{{"a", paths[3]}, {"b", gone}}})}};
  AcceptanceLimits limits;
  limits.max_link_loss_db = 14.5;
  // Matches launch_cord_m 1000 in args, with no receive cord given.
  const CordLengths cords{1000, 0};
  const auto row = [&](const std::string& path) {
    // Runs the row builder on the opened record if there is one; otherwise it returns the lookup
    // error, which is turned into a failed row below.
    auto written = state_.with_sorfile(path, [&](const sor::SORFile& record) {
      return trace_table_row(path, record, limits, DisplayThresholds{}, cords);
    });
    // A failed lookup becomes a row carrying the error message, matching what the table puts in
    // for a path that is not open.
    return written ? *written : failed_trace_table_row(path, written.error().message());
  };
  const auto pair = [&](const std::string& a, const std::string& b, bool by_hand) {
    // The pair line combines both sides' rows, the hand flag and the analysis result, which may be
    // an error, as it is for gone.sor.
    return pair_line_json(row(a), row(b), by_hand, analyse_opened(state_, a, b, std::nullopt, limits, cords));
  };
  // The hand pair with gone.sor takes paths[3], so its rule partner paths[7] is left as a trace
  // line at the end.
  const json afresh = {pair(paths[0], paths[4], false), pair(paths[1], paths[5], false),
                       pair(paths[2], paths[6], false), pair(paths[3], gone, true),
                       trace_line_json(row(paths[7]))};

  auto first = run_command(state_, "get_trace_table", args);
  ASSERT_TRUE(first) << first.error().message();
  // Compared as text, so key order and number formatting must also match the freshly written
  // table.
  EXPECT_EQ(*first, to_json_text(afresh));
  EXPECT_EQ(json::parse(*first)[3]["analysis_error"], kNoRecord);
  // Four analyses are kept: one for each pair line, including the pair with gone.sor.
  EXPECT_EQ(state_.analyses().size(), 4u);
  auto again = run_command(state_, "get_trace_table", args);
  ASSERT_TRUE(again) << again.error().message();
  // The second call reuses the kept analyses, yet its reply is identical to the first.
  EXPECT_EQ(*again, *first);
}

// An export is begun, fed with base64 chunks and finished; a rejected chunk adds nothing, and a
// finished token cannot be used again.
TEST_F(Commands, ExportStreamsEndToEnd) {
  const std::string destination = folder_ / "batch.csv";
  auto token = run_command(state_, "begin_export", {{"path", destination}});
  ASSERT_TRUE(token) << token.error().message();
  // The reply is a JSON string holding the token; it is decoded before being sent back as the
  // token argument.
  const std::string name = json::parse(*token).get<std::string>();
  // The '*' at index 2 of "TW*=" is not base64, so the chunk is rejected without ending the
  // export.
  auto bad = run_command(state_, "append_export", {{"token", name}, {"dataB64", "TW*="}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "Invalid base64: Invalid byte 42, offset 2.");
  // Accepted chunks reply null and are written in the order they arrive.
  EXPECT_EQ(run_command(state_, "append_export", {{"token", name}, {"dataB64", "TWFu"}}).value(), "null");
  EXPECT_EQ(run_command(state_, "append_export", {{"token", name}, {"dataB64", "LA=="}}).value(), "null");
  EXPECT_EQ(run_command(state_, "finish_export", {{"token", name}}).value(), "null");
  // The two accepted chunks together give exactly "Man,", which shows the rejected chunk wrote
  // nothing.
  EXPECT_EQ(read_file(destination), "Man,");
  // finish_export ends the export, so the same token is then unknown.
  auto again = run_command(state_, "finish_export", {{"token", name}});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "No export in progress: " + name);
}

// The record reply writes its keys in sorted order and includes members that have no value as
// null, instead of leaving them out.
TEST_F(Commands, RecordReplyHasSortedKeysAndEveryMember) {
  auto reply = run_command(state_, "get_sorfile", {{"path", folder_ / "trace.sor"}});
  ASSERT_TRUE(reply);
  const std::string& text = *reply;
  // "checksum" sorts first and is null for this trace; "data_points" comes next.
  EXPECT_TRUE(text.starts_with(R"({"checksum":null,"data_points":{)")) << text.substr(0, 80);
  EXPECT_NE(text.find(R"("link_parameters":null)"), std::string::npos);
  // Nested numeric members read back as integers when the reply is parsed.
  EXPECT_EQ(json::parse(text)["fixed_parameters"]["group_index"], 146800);
}

}  // namespace
}  // namespace traceloom::core
