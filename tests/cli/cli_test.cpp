// traceloom-cli, run as a separate process the way scripts and people use it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <cstdlib>
#include <sstream>

#include <nlohmann/json.hpp>

#include "src/core/opened_traces.h"
#include "support/base64.h"
#include "tests/helpers/sor_builder.h"
#include "tests/helpers/test_support.h"
#include "tests/helpers/unreadable_paths.h"

namespace traceloom {
namespace {

using json = nlohmann::json;
using testing::corpus_file;
using testing::read_file;
using testing::ScratchFolder;
using testing::write_file;

// What one run left behind: its exit code, or -1 when WIFEXITED says it did not exit normally, and
// all it wrote to standard output and standard error.
struct CliRun {
  int status;
  std::string out;
  std::string err;
};

// Single-quotes `text` for the shell, where nothing inside is special; each quote inside becomes
// '\'' (close the quoting, an escaped quote, reopen), so it's turns into 'it'\''s' and stays one
// word.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// `environment`: "NAME=value " settings for the run alone.
CliRun run_cli(const std::string& arguments, const std::string& input = "", const std::string& environment = "") {
  // Each run gets its own scratch folder for its input, output and error files, so runs never see
  // each other's files and the outputs are read only after the shell has returned.
  ScratchFolder io;
  write_file(io / "in", input);
  // `environment` goes in front unquoted, so "TMPDIR=x " sets the variable for this command alone;
  // its trailing space is what separates it from the program path.
  const std::string command = environment + quoted(TRACELOOM_CLI) + " " + arguments + " < " + quoted(io / "in") +
                              " > " + quoted(io / "out") + " 2> " + quoted(io / "err");
  // std::system returns a wait status, not the exit code; WIFEXITED and WEXITSTATUS unpack it
  // below.
  const int status = std::system(command.c_str());
  // An output file that cannot be read counts as empty output.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(io / "out").value_or(""),
          read_file(io / "err").value_or("")};
}

// One JSON value per output line; json::parse throws on any line that is not JSON, so a stray log
// line or a blank line in standard output fails the test.
std::vector<json> reply_lines(const std::string& out) {
  std::vector<json> replies;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) replies.push_back(json::parse(line));
  return replies;
}

// Wrong argument counts, unknown commands, missing or unknown formats, tolerances that are not a
// plain non-negative number, and unknown options: every case must exit with 2, print the usage
// text, and write nothing to standard output.
TEST(Cli, UsageErrorsExitWithTwo) {
  const char* kWrong[] = {"",
                          "nonsense",
                          "record",
                          "summary a b",
                          "invoke extra",
                          "bidir a",
                          "bidir a b --format xml",
                          "bidir a b --format",
                          "bidir a b --tolerance x",
                          "bidir a b --tolerance -1",
                          "bidir a b --tolerance 5m",
                          "bidir a b --colour red",
                          "table",
                          "table --format jsonl",
                          "table a --format json",
                          "table a --format",
                          "table --colour red a"};
  for (const char* arguments : kWrong) {
    // SCOPED_TRACE adds the argument list to every failure message inside the loop, so a failing
    // case names itself.
    SCOPED_TRACE(arguments);
    const CliRun run = run_cli(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.starts_with("usage: traceloom-cli")) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// a.sor and b.sor do not exist, yet each case expects the option or limits error with exit 2, so
// these values must be checked before any trace is read.
TEST(Cli, WrongJudgingValuesAreRefusedNamingThem) {
  ScratchFolder folder;
  write_file(folder / "unknown.json", R"({"max_splice_db": 0.2})");
  write_file(folder / "not-json.json", "max_link_loss_db = 14");
  const std::pair<std::string, std::string> kCases[] = {
      {"table --launch-cord -5 a.sor", "--launch-cord: not a cord length in metres (a number of at least 0): -5"},
      {"table --receive-cord 1km a.sor",
       "--receive-cord: not a cord length in metres (a number of at least 0): 1km"},
      {"bidir a.sor b.sor --launch-cord nan",
       "--launch-cord: not a cord length in metres (a number of at least 0): nan"},
      {"table --limits " + quoted(folder / "unknown.json") + " a.sor",
       "Invalid limits file " + (folder / "unknown.json") + ": unknown key `max_splice_db`"},
      {"bidir a.sor b.sor --limits " + quoted(folder / "not-json.json"),
       "Invalid limits file " + (folder / "not-json.json") + ": "},
      {"table --limits " + quoted(folder / "missing.json") + " a.sor",
       "Failed to read the limits file: " + (folder / "missing.json")},
  };
  for (const auto& [arguments, error] : kCases) {
    SCOPED_TRACE(arguments);
    const CliRun run = run_cli(arguments);
    EXPECT_EQ(run.status, 2);
    // starts_with, because for the file that is not JSON only the fixed prefix is given; the JSON
    // reader's own detail follows the colon.
    EXPECT_TRUE(run.err.starts_with("traceloom-cli: " + error)) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// The job the cable sample comes from: 1 km cords at both ends, and a named
// limit set with the link limits a contract sets.
TEST(Cli, CableJudgedBetweenTheCords) {
  // A limits file naming the set "Contract 7" and giving four limits; both the table row and the
  // pair must report that name.
  ScratchFolder folder;
  write_file(folder / "contract.json",
             R"({"name": "Contract 7", "max_non_reflective_loss_db": 0.2, "max_link_loss_db": 14.5,)"
             R"( "max_attenuation_db_per_km": 0.18})");
  // The leading space lets the cords and limits be appended to either command after its paths.
  const std::string cords = " --launch-cord 1000 --receive-cord 1000 --limits " + quoted(folder / "contract.json");
  const std::string a = corpus_file("cable/ELMMIL0001_1550.sor");
  const std::string b = corpus_file("cable/MILELM0001_1550.sor");

  // One file in jsonl gives a single line, so the whole output parses as one value.
  const CliRun table = run_cli("table --format jsonl" + cords + " " + quoted(a));
  ASSERT_EQ(table.status, 0) << table.err;
  const json row = json::parse(table.out);
  EXPECT_EQ(row["limits_name"], "Contract 7");
  EXPECT_EQ(row["link_start_event"], 2);
  EXPECT_EQ(row["link_end_event"], 13);
  EXPECT_EQ(row["fibre_end_event"], 14);
  EXPECT_EQ(row["verdict"], "fail");
  // The reason's value is copied from the row's own link_attenuation_db_per_km, so only the
  // structure, the 0.18 limit and the text are pinned; the text shows it rounded to 0.185 dB/km.
  EXPECT_EQ(row["reasons"],
            json::parse(R"([{"distance_m":null,"event":null,"limit":0.18,"value":)" +
                        row["link_attenuation_db_per_km"].dump() +
                        R"(,"what":"attenuation","text":"Link 1,001.86–68,549.48 m: attenuation 0.185 dB/km > )"
                        R"(0.18 dB/km"}])"));

  const CliRun pair = run_cli("bidir " + quoted(a) + " " + quoted(b) + cords);
  ASSERT_EQ(pair.status, 0) << pair.err;
  const json result = json::parse(pair.out);
  EXPECT_EQ(result["limits_name"], "Contract 7");
  const json& link = result["link"];
  // The cords' connectors, which both directions saw, stand at the mean of
  // A's place and B's mirrored one, tens of metres at most from A's.
  EXPECT_EQ(link["link_start_m"], result["events"][1]["position_m"]);
  // The pair's link ends are averaged from both directions, so they may stand up to 30 m from the
  // single-direction ends.
  EXPECT_NEAR(link["link_start_m"].get<double>(), row["link_start_m"].get<double>(), 30);
  EXPECT_NEAR(link["link_end_m"].get<double>(), row["link_end_m"].get<double>(), 30);
  EXPECT_EQ(link["verdict"], "fail");
  // Only attenuation fails the pair; no splice does.
  std::vector<std::string> whats;
  for (const json& reason : link["reasons"]) whats.push_back(reason["what"]);
  EXPECT_EQ(whats, (std::vector<std::string>{"attenuation"}));
  // B saw a 0.222 dB splice A did not report: A's trace shows 0.02 dB there,
  // and the average is within the contract's 0.2 dB.
  const json& splice = result["events"][2];
  EXPECT_EQ(splice["seen_from"], "b_to_a");
  EXPECT_EQ(splice["loss_b_to_a_db"], 0.222);
  EXPECT_EQ(splice["loss_a_to_b_source"], "trace");
  // (0.222 + 0.02) / 2 = 0.121, below the contract's 0.2 dB non-reflective limit, hence the pass
  // although B alone saw more.
  EXPECT_NEAR(splice["loss_average_db"].get<double>(), 0.121, 0.001);
  EXPECT_EQ(splice["verdict"], "pass");
  // The first event stands before the link start, outside the link between the cords.
  EXPECT_EQ(result["events"][0]["in_link"], false);
}

TEST(Cli, RecordPrintsTheDecodedRecord) {
  const CliRun run = run_cli("record " + quoted(corpus_file("sample1310_lowDR.sor")));
  ASSERT_EQ(run.status, 0) << run.err;
  // Checks the decoded record against itself rather than fixed values: block_info has one entry
  // fewer than block_count, and link_parameters is null for this file.
  const json record = json::parse(run.out);
  EXPECT_TRUE(record["link_parameters"].is_null());
  EXPECT_EQ(record["map"]["block_info"].size(), static_cast<std::size_t>(record["map"]["block_count"]) - 1);
}

TEST(Cli, RecordAndSummaryFailuresPrintTheFixedText) {
  ScratchFolder folder;
  const std::string oversized = folder / "oversized.sor";
  // A file one byte over kMaxTraceFileBytes, made by growing an empty file rather than writing its
  // bytes.
  write_file(oversized, "");
  std::filesystem::resize_file(oversized, traceloom::core::kMaxTraceFileBytes + 1);
  // Each path fails at a different stage: missing, a folder, an endless device, too large, and a
  // revision-1 file that opens but does not decode.
  const std::pair<std::string, std::string> kCases[] = {
      {folder / "missing.sor", "Failed to open provided file\n"},
      {folder.path().string(), "Unable to read file data\n"},
      {"/dev/zero", "Unable to read file data\n"},
      {oversized, std::string(traceloom::core::kTraceTooLarge) + "\n"},
      {corpus_file("rev1_demo_ab.sor"), "Unable to parse OTDR file\n"},
  };
  for (const auto& [path, error] : kCases) {
    SCOPED_TRACE(path);
    const CliRun record = run_cli("record " + quoted(path));
    EXPECT_EQ(record.status, 1);
    EXPECT_EQ(record.out, "");
    EXPECT_EQ(record.err, error);
    const CliRun summary = run_cli("summary " + quoted(path));
    EXPECT_EQ(summary.status, 1);
    EXPECT_EQ(summary.out, "");
    // summary logs the path it opens before the failure text; record prints the failure text
    // alone.
    EXPECT_EQ(summary.err, "Opening '" + path + "'\n" + error);
  }
}

TEST(Cli, SummaryPrintsTheGraph) {
  const std::string path = corpus_file("grandway_File_0003.sor");
  const CliRun run = run_cli("summary " + quoted(path));
  ASSERT_EQ(run.status, 0) << run.err;
  // A successful summary leaves only its Opening line on standard error.
  EXPECT_EQ(run.err, "Opening '" + path + "'\n");
  const json summary = json::parse(run.out);
  ASSERT_FALSE(summary["graph"].empty());
  // The graph's first point must match this file's known values exactly.
  EXPECT_EQ(summary["graph"][0], json::parse("[0.0, 7.236]"));
}

// A 10 km fibre shot from one end, with a splice `splice_time` from that end.
std::string shot(std::int32_t splice_time, std::int16_t nominal_wavelength = 1550) {
  // Losses and reflectances are in thousandths of a dB, as the CSV rows below show: 250 prints as
  // 0.25 and -50000 as -50.0.
  testing::TraceFile file;
  file.nominal_wavelength = nominal_wavelength;
  file.key_events = {{.time = 0, .loss = 250, .reflectance = -50000, .code = "1F9999"},
                     {.time = splice_time, .loss = 100, .reflectance = -60000},
                     {.time = 489674, .reflectance = -60000, .end_to_end_loss = 3000}};
  return file.bytes();
}

TEST(Cli, BidirPrintsJsonOrCsv) {
  ScratchFolder folder;
  const std::string a = folder / "a.sor";
  const std::string b = folder / "b.sor";
  // 195870 + 293804 = 489674, the end event's time, so B's splice stands where A's does, seen from
  // the other end.
  write_file(a, shot(195870));
  write_file(b, shot(293804));

  // With no options the result is JSON and the tolerance defaults to 50 m.
  const CliRun as_json = run_cli("bidir " + quoted(a) + " " + quoted(b));
  ASSERT_EQ(as_json.status, 0) << as_json.err;
  EXPECT_EQ(as_json.err, "Opening '" + a + "'\nOpening '" + b + "'\n");
  const json result = json::parse(as_json.out);
  ASSERT_EQ(result["events"].size(), 3u);
  // The splice seen from both sides merges into one event: 0.1 and 0.1 average 0.1, and the two
  // 3.0 dB end-to-end losses average 3.0.
  EXPECT_EQ(result["events"][1]["loss_average_db"], 0.1);
  EXPECT_EQ(result["link"]["end_to_end_loss_average_db"], 3.0);
  EXPECT_NEAR(result["tolerance_m"].get<double>(), 50.0, 0.001);

  // Even with the tolerance cut to 2.5 m the splices still pair, giving a header and three event
  // rows.
  const CliRun as_csv = run_cli("bidir " + quoted(a) + " " + quoted(b) + " --format csv --tolerance 2.5");
  ASSERT_EQ(as_csv.status, 0) << as_csv.err;
  std::istringstream lines(as_csv.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 4u) << as_csv.out;
  EXPECT_EQ(rows[0],
            "position_m,kind,seen_from,loss_a_to_b_db,loss_b_to_a_db,loss_average_db,"
            "reflectance_a_to_b_db,reflectance_b_to_a_db,in_link,verdict,reasons,"
            "position_a_to_b_m,position_b_to_a_m,loss_a_to_b_source,loss_b_to_a_source,unmeasured_reason");
  // The start event: A reports 0.25 dB and -50 dB; B sees this point as its own end, which carries
  // no loss and -60 dB, so the average is (0.25 + 0.0) / 2 = 0.125.
  EXPECT_EQ(rows[1], "0.0,Found event - reflective,both,0.25,0.0,0.125,-50.0,-60.0,true,pass,,0.0,0.0,"
                     "instrument,instrument,");
  // The splice's position is left out of the match; its losses from each side are 0.1 and average
  // 0.1.
  EXPECT_NE(rows[2].find(",Found event - non-reflective,both,0.1,0.1,0.1,-60.0,-60.0,true,pass,,"),
            std::string::npos)
      << rows[2];
  EXPECT_TRUE(rows[2].ends_with(",instrument,instrument,")) << rows[2];
  // The fibre end: in the link, never judged.
  EXPECT_NE(rows[3].find(",true,,,"), std::string::npos) << rows[3];
}

// The analysis reads only the records: a trace with nothing to plot is still taken.
TEST(Cli, BidirTakesATraceThatCannotBePlotted) {
  ScratchFolder folder;
  const std::string a = folder / "a.sor";
  const std::string b = folder / "b.sor";
  write_file(a, shot(195870));
  testing::TraceFile unplottable;
  unplottable.nominal_wavelength = 1550;
  unplottable.key_events = {{.time = 0, .loss = 250, .reflectance = -50000, .code = "1F9999"},
                            {.time = 489674, .reflectance = -60000, .end_to_end_loss = 3000}};
  // Clearing data_spacing leaves B with no points to plot; with only two key events B reports no
  // splice either.
  unplottable.data_spacing.clear();
  write_file(b, unplottable.bytes());
  const CliRun run = run_cli("bidir " + quoted(a) + " " + quoted(b));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "Opening '" + a + "'\nOpening '" + b + "'\n");
  // Three events: both ends, and the splice, known from A alone.
  EXPECT_EQ(json::parse(run.out)["events"].size(), 3u);
}

TEST(Cli, BidirFailuresPrintTheFixedText) {
  ScratchFolder folder;
  const std::string a = folder / "a.sor";
  const std::string b = folder / "b.sor";
  const std::string missing = folder / "missing.sor";
  write_file(a, shot(195870));
  write_file(b, shot(293804, 1310));
  // 1550 nm against 1310 nm: both files open, then the pair is refused with exit 1.
  const CliRun different = run_cli("bidir " + quoted(a) + " " + quoted(b));
  EXPECT_EQ(different.status, 1);
  EXPECT_EQ(different.out, "");
  EXPECT_EQ(different.err,
            "Opening '" + a + "'\nOpening '" + b + "'\nTraces have different nominal wavelengths\n");
  // A missing B fails at its own open, after A's Opening line; --format csv changes nothing about
  // the error text.
  const CliRun unopened = run_cli("bidir " + quoted(a) + " " + quoted(missing) + " --format csv");
  EXPECT_EQ(unopened.status, 1);
  EXPECT_EQ(unopened.out, "");
  EXPECT_EQ(unopened.err, "Opening '" + a + "'\nOpening '" + missing + "'\nFailed to open provided file\n");
}

TEST(Cli, InvokeRunsTheWholeCorpusThroughOneStore) {
  std::string input;
  std::vector<std::string> paths;
  // Every corpus file except README.md, sorted so replies can be matched to paths by index.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TRACELOOM_CORPUS_DIR)) {
    if (!entry.is_regular_file() || entry.path().filename() == "README.md") continue;
    paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  for (const std::string& path : paths) {
    // Four requests per path, so path i's replies are at indexes 4i to 4i + 3.
    for (const char* command : {"open_sorfile", "get_sorfile", "get_summary", "load_annotations"}) {
      input += json{{"cmd", command}, {"args", {{"path", path}}}}.dump() + "\n";
    }
  }
  const CliRun run = run_cli("invoke", input);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<json> replies = reply_lines(run.out);
  ASSERT_EQ(replies.size(), paths.size() * 4);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    const json* reply = &replies[i * 4];
    // Revision-1 files fail to open, and the two requests that need the opened trace then fail
    // with their own fixed texts.
    if (paths[i].find("/rev1_") != std::string::npos) {
      EXPECT_EQ(reply[0], json({{"error", "Unable to parse OTDR file"}}));
      EXPECT_EQ(reply[1], json({{"error", "Unable to retrieve SOR data for path"}}));
      EXPECT_EQ(reply[2], json({{"error", "Unable to retrieve summary data for path"}}));
    } else {
      EXPECT_EQ(reply[0], json({{"ok", paths[i]}}));
      const json& record = reply[1]["ok"];
      const json& graph = reply[2]["ok"]["graph"];
      ASSERT_TRUE(record.is_object());
      // The summary's graph has one point per sample in the first scale factor's data.
      EXPECT_EQ(graph.size(), record["data_points"]["scale_factors"][0]["data"].size());
    }
    // Loading annotations gives empty lists for every path, decodable or not.
    EXPECT_EQ(reply[3], json::parse(R"({"ok": {"cursors": [], "markers": []}})"));
  }
  // One Opening line per path, though each path had four requests: only one of them writes to
  // standard error.
  std::string expected_log;
  for (const std::string& path : paths) expected_log += "Opening '" + path + "'\n";
  EXPECT_EQ(run.err, expected_log);
}

// Splits output into lines without parsing them, for CSV output.
std::vector<std::string> text_lines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The paths a line stands for: a trace's own, a pair's A then B.
std::vector<std::string> line_paths(const json& line) {
  if (line["kind"] == "pair") return {line["paths"][0], line["paths"][1]};
  return {line["path"]};
}

// The table over the whole corpus folder must match, line for line, what get_trace_table returns
// once the same paths are opened through invoke.
TEST(Cli, TableOfTheCorpusPrintsWhatTheWindowsTableShows) {
  const CliRun run = run_cli("table --format jsonl " + quoted(TRACELOOM_CORPUS_DIR));
  EXPECT_EQ(run.status, 1);  // the revision-1 files cannot be decoded
  // table writes no Opening lines, unlike record, summary and bidir.
  EXPECT_EQ(run.err, "");
  const std::vector<json> lines = reply_lines(run.out);
  ASSERT_EQ(lines.size(), 14u) << run.out;  // ten files, and the cable sample's four pairs

  // The same paths opened in the window's way, then its table asked for.
  std::string input;
  // Paths go in the order of the lines, a pair's A before its B, so the window's rows come back in
  // the same order.
  json paths = json::array();
  for (const json& line : lines) {
    for (const std::string& path : line_paths(line)) {
      paths.push_back(path);
      input += json{{"cmd", "open_sorfile"}, {"args", {{"path", path}}}}.dump() + "\n";
    }
  }
  input += json{{"cmd", "get_trace_table"}, {"args", {{"paths", paths}}}}.dump() + "\n";
  const CliRun window = run_cli("invoke", input);
  ASSERT_EQ(window.status, 0) << window.err;
  // Only the last reply is the table; the ones before answer the open requests.
  const json table = reply_lines(window.out).back()["ok"];
  ASSERT_EQ(table.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string path = line_paths(lines[i])[0];
    SCOPED_TRACE(path);
    // For revision-1 files only the line's own file name, error and empty pass are checked.
    if (path.find("/rev1_") != std::string::npos) {
      EXPECT_EQ(lines[i]["file_name"], path.substr(path.rfind('/') + 1));
      EXPECT_EQ(lines[i]["error"], "Unable to parse OTDR file");
      EXPECT_EQ(lines[i]["pass"], nullptr);
    } else {
      EXPECT_EQ(lines[i], table[i]);
    }
  }

  const CliRun csv = run_cli("table " + quoted(TRACELOOM_CORPUS_DIR) + " --format csv");
  EXPECT_EQ(csv.status, 1);
  const std::vector<std::string> rows = text_lines(csv.out);
  // Ten files plus four pairs of two give 18 traces, and the header makes 19 rows.
  ASSERT_EQ(rows.size(), 19u) << csv.out;  // one row per trace
  EXPECT_TRUE(rows[0].starts_with("path,file_name,error,fibre_id,")) << rows[0];
  EXPECT_TRUE(rows[0].ends_with(",limits_name,kind,paired_with,pair_verdict")) << rows[0];
  // CSV rows follow the jsonl lines, a pair's A row before its B row.
  std::size_t row = 1;
  for (const json& line : lines) {
    for (const std::string& path : line_paths(line)) {
      EXPECT_TRUE(rows[row++].starts_with(path + ",")) << rows[row - 1];
    }
  }
}

// The cable sample's four fibres, each shot from both ends and named in the
// field convention, with the locations of the first direction on both shots.
TEST(Cli, TableOfTheCableSamplePairsEachFibre) {
  const std::string folder = corpus_file("cable");
  const CliRun run = run_cli("table --format jsonl " + quoted(folder));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<json> lines = reply_lines(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out;
  // Fibre f's A shot is ELMMIL000f_1550.sor and its B shot MILELM000f_1550.sor; the lines come in
  // fibre order.
  for (int fibre = 1; fibre <= 4; ++fibre) {
    const json& line = lines[fibre - 1];
    const std::string number = "000" + std::to_string(fibre) + "_1550.sor";
    SCOPED_TRACE(number);
    EXPECT_EQ(line["kind"], "pair");
    EXPECT_EQ(line["paths"], json::array({folder + "/ELMMIL" + number, folder + "/MILELM" + number}));
    EXPECT_EQ(line["by_hand"], false);
    EXPECT_EQ(line["a"]["path"], line["paths"][0]);
    EXPECT_EQ(line["b"]["path"], line["paths"][1]);
    EXPECT_EQ(line["analysis_error"], nullptr);
    EXPECT_GT(line["analysis"]["events"].size(), 10u);
    EXPECT_TRUE(line["analysis"]["link"]["end_to_end_loss_average_db"].is_number());
  }

  const CliRun csv = run_cli("table " + quoted(folder));
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::vector<std::string> rows = text_lines(csv.out);
  // A header and two rows per pair: 1 + 4 × 2 = 9.
  ASSERT_EQ(rows.size(), 9u) << csv.out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string a = lines[i]["paths"][0];
    const std::string b = lines[i]["paths"][1];
    const std::string verdict = lines[i]["analysis"]["link"]["verdict"];
    // Row 1 + 2i is pair i's A, ending with "pair", B's path and the link verdict; row 2 + 2i is
    // B, naming A the same way.
    EXPECT_TRUE(rows[1 + 2 * i].starts_with(a + ",")) << rows[1 + 2 * i];
    EXPECT_TRUE(rows[1 + 2 * i].ends_with(",pair," + b + "," + verdict)) << rows[1 + 2 * i];
    EXPECT_TRUE(rows[2 + 2 * i].starts_with(b + ",")) << rows[2 + 2 * i];
    EXPECT_TRUE(rows[2 + 2 * i].ends_with(",pair," + a + "," + verdict)) << rows[2 + 2 * i];
  }
}

// Hundreds of traces, where the cable sample's pairs stand among traces alone
// (a pair's two directions a hundred names apart) and a file that cannot be
// decoded: the lines are the window's table, whether or not the lines of the
// traces alone could be set aside in a temporary file.
TEST(Cli, TableOfALargeFolderPrintsWhatTheWindowsTableShows) {
  // Eight single-direction samples, used in turn by number modulo 8 to fill every slot the cable
  // and the damaged file do not take.
  const char* const kAlone[] = {"EXFO_FTB7400_1550_U.SOR", "EXFO_FTB7400_1625_U.SOR", "JDSU_MTS6000_1310_G.sor",
                                "JDSU_MTS6000_1550_G.sor", "grandway_11.SOR",         "grandway_1550_50ns_2km.sor",
                                "grandway_File_0003.sor",  "sample1310_lowDR.sor"};
  ScratchFolder folder;
  std::vector<std::string> paths;  // in the order the folder is listed
  const auto add = [&](int number, const std::string& name, const std::string& source) {
    // 1000 + number keeps every name four digits long, so t1010 sorts before t1110 and name order
    // is number order.
    paths.push_back(folder / ("t" + std::to_string(1000 + number) + "-" + name));
    std::filesystem::copy_file(source, paths.back());
  };
  // Fibre f's first direction as name 10 + 60 (f - 1), its return shot a hundred names on.
  std::map<int, std::string> cable;
  // First directions at 10, 70, 130 and 190, returns at 110, 170, 230 and 290; none of these
  // collide with each other or with 121.
  for (int fibre = 1; fibre <= 4; ++fibre) {
    cable[10 + 60 * (fibre - 1)] = "ELMMIL000" + std::to_string(fibre) + "_1550.sor";
    cable[110 + 60 * (fibre - 1)] = "MILELM000" + std::to_string(fibre) + "_1550.sor";
  }
  for (int number = 0; number < 300; ++number) {
    if (cable.contains(number)) {
      add(number, cable[number], corpus_file("cable/" + cable[number]));
    } else if (number == 121) {
      // t1121 holds plain text, not a trace.
      paths.push_back(folder / "t1121-damaged.sor");
      write_file(paths.back(), "not a trace");
    } else {
      add(number, kAlone[number % 8], corpus_file(kAlone[number % 8]));
    }
  }
  const CliRun run = run_cli("table --format jsonl " + quoted(folder.path().string()));
  EXPECT_EQ(run.status, 1);  // the damaged file
  const std::vector<json> lines = reply_lines(run.out);

  std::string input;
  for (const std::string& path : paths) input += json{{"cmd", "open_sorfile"}, {"args", {{"path", path}}}}.dump() + "\n";
  input += json{{"cmd", "get_trace_table"}, {"args", {{"paths", paths}}}}.dump() + "\n";
  const CliRun window = run_cli("invoke", input);
  ASSERT_EQ(window.status, 0) << window.err;
  const json table = reply_lines(window.out).back()["ok"];
  // The window and the table must agree on the count, and exactly four lines are pairs, so the
  // hundred names between a pair's two shots do not keep them apart.
  ASSERT_EQ(lines.size(), table.size());
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const json& line) { return line["kind"] == "pair"; }), 4);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string path = line_paths(lines[i])[0];
    SCOPED_TRACE(path);
    // The damaged file gives an error line; the window's row is checked only for its path.
    if (path.ends_with("-damaged.sor")) {
      EXPECT_EQ(lines[i]["error"], "Unable to parse OTDR file");
      EXPECT_EQ(table[i]["path"], path);
    } else {
      EXPECT_EQ(lines[i], table[i]);
    }
  }

  // Without a temporary folder each trace alone is read again for its line.
  for (const std::string format : {"jsonl", "csv"}) {
    const std::string arguments = "table --format " + format + " " + quoted(folder.path().string());
    const CliRun kept = run_cli(arguments);
    // TMPDIR names a folder that does not exist; the output must be byte for byte the same as with
    // a usable one.
    const CliRun read_again = run_cli(arguments, "", "TMPDIR=" + quoted(folder / "missing") + " ");
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(read_again.status, 1);
    EXPECT_EQ(read_again.out, kept.out);
    // CSV has one row per trace plus a header, 300 + 1; jsonl has one line per table line, a pair
    // counted once.
    EXPECT_EQ(text_lines(kept.out).size(), format == "csv" ? paths.size() + 1 : lines.size());
  }
}

TEST(Cli, TableOfDecodableFilesExitsWithZero) {
  ScratchFolder folder;
  // A nested folder, a second trace with an upper-case .SOR suffix, and a text file beside them.
  std::filesystem::create_directories(folder / "cable/east");
  std::filesystem::copy_file(corpus_file("JDSU_MTS6000_1310_G.sor"), folder / "cable/east/F10.sor");
  std::filesystem::copy_file(corpus_file("JDSU_MTS6000_1550_G.sor"), folder / "cable/F2.SOR");
  write_file(folder / "cable/notes.txt", "not a trace");
  // notes.txt yields no row and does not fail the run.
  const CliRun run = run_cli("table " + quoted(folder / "cable"));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = text_lines(run.out);
  // A header and the two traces.
  ASSERT_EQ(lines.size(), 3u) << run.out;
  // The subfolder "east" falls before "F2.SOR" in name order.
  EXPECT_TRUE(lines[1].starts_with((folder / "cable/east/F10.sor") + ",F10.sor,,TXX-V.04711.L,,"))
      << lines[1];
  EXPECT_NE(lines[1].find(",4,0.601,0.284,-52.18,0.0,2317.4"), std::string::npos) << lines[1];
  // The row fails on two splices above the 0.30 dB limit; the reasons are joined by "; " and
  // quoted because they hold commas such as the one in 1,100.60.
  EXPECT_TRUE(lines[1].ends_with(",fail,\"Event 2 at 1,100.60 m: splice loss 0.495 dB > 0.30 dB; Event 3 at "
                                 "1,161.89 m: splice loss 0.601 dB > 0.30 dB\",,,trace,,")) << lines[1];
  EXPECT_TRUE(lines[2].starts_with((folder / "cable/F2.SOR") + ",")) << lines[2];
}

TEST(Cli, TableOfMissingOrEmptyPaths) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder / "notes");
  write_file(folder / "notes/readme.txt", "no traces here");
  // A folder with no trace: CSV prints its header line alone, jsonl prints nothing, and both exit
  // 0.
  const CliRun empty = run_cli("table " + quoted(folder / "notes"));
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(text_lines(empty.out).size(), 1u) << empty.out;
  const CliRun empty_jsonl = run_cli("table --format jsonl " + quoted(folder / "notes"));
  EXPECT_EQ(empty_jsonl.status, 0);
  EXPECT_EQ(empty_jsonl.out, "");

  const std::string missing = folder / "missing.sor";
  // A missing path still gets a row naming its error, the good file after it is still read, and
  // the missing one makes the exit 1.
  const CliRun run = run_cli("table --format jsonl " + quoted(missing) + " " + quoted(corpus_file("grandway_11.SOR")));
  EXPECT_EQ(run.status, 1);
  const std::vector<json> rows = reply_lines(run.out);
  ASSERT_EQ(rows.size(), 2u) << run.out;
  EXPECT_EQ(rows[0]["path"], missing);
  EXPECT_EQ(rows[0]["error"], "Failed to open provided file");
  EXPECT_EQ(rows[1]["error"], nullptr);
  EXPECT_EQ(rows[1]["wavelength_nm"], 1550);

  // Rows lost to a full disk fail the run.
  const std::string full = quoted(TRACELOOM_CLI) + " table " + quoted(corpus_file("grandway_11.SOR")) +
                           " > /dev/full 2> " + quoted(folder / "err");
  // /dev/full refuses every write, so the rows are lost; the run must say so on standard error and
  // exit 1.
  const int status = std::system(full.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(read_file(folder / "err"), "traceloom-cli: the table could not be written to standard output\n");
}

// `table` run as a user whom permissions bind, over `paths` inside `root`:
// its exit status on the first line, then what it printed.
std::string unprivileged_table(const ScratchFolder& root, const std::string& paths) {
  // Runs in a child as an unprivileged user, since a privileged process passes permission checks;
  // the child builds the unreadable tree under root itself.
  return testing::text_from_unprivileged_child(root, [&] {
    testing::make_unreadable_archive(root.path().string(), *read_file(corpus_file("grandway_11.SOR")));
    // Standard error goes to /dev/null; only standard output is captured, through popen.
    const std::string command = quoted(TRACELOOM_CLI) + " table --format jsonl " + paths + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return std::string("no pipe");
    std::string out;
    char chunk[4096];
    // Reads until fread returns 0, at the end of the output or on an error.
    for (std::size_t count; (count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, count);
    const int status = ::pclose(pipe);
    // Exit code, a newline, then the output: callers check the first two characters and parse from
    // offset 2.
    return std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + "\n" + out;
  });
}

// Four entries under root, in name order: a path too long to open, a locked file, a symbolic link
// loop, and a good trace; each failure row carries the fixed text and the system's reason after a
// colon.
TEST(Cli, TableNamesEveryPathItCouldNotReadAndWhy) {
  testing::DeepScratchFolder root;
  const std::string run = unprivileged_table(root, quoted(root.path().string()));
  // Any unreadable path makes the exit 1, though the good trace is still listed.
  ASSERT_TRUE(run.starts_with("1\n")) << run;
  const std::vector<json> rows = reply_lines(run.substr(2));
  ASSERT_EQ(rows.size(), 4u) << run;
  const std::string deep = rows[0]["path"];
  EXPECT_TRUE(deep.starts_with(root / "a-deep/")) << deep;
  EXPECT_EQ(rows[0]["error"], "Failed to open provided file: File name too long");
  EXPECT_EQ(rows[1]["path"], root / "b-locked");
  EXPECT_EQ(rows[1]["error"], "Failed to open provided file: Permission denied");
  EXPECT_EQ(rows[2]["path"], root / "c-loop");
  EXPECT_EQ(rows[2]["error"], "Failed to open provided file: symbolic link loop");
  EXPECT_EQ(rows[3]["path"], root / "d-good.sor");
  EXPECT_EQ(rows[3]["error"], nullptr);
}

// A single locked file still yields a row, and that failed read alone makes the exit 1.
TEST(Cli, TableOfAFolderHoldingOnlyAnUnreadableTraceFails) {
  testing::DeepScratchFolder root;
  const std::string run = unprivileged_table(root, quoted(root / "b-locked"));
  ASSERT_TRUE(run.starts_with("1\n")) << run;
  const std::vector<json> rows = reply_lines(run.substr(2));
  ASSERT_EQ(rows.size(), 1u) << run;
  EXPECT_EQ(rows[0]["path"], root / "b-locked");
  EXPECT_EQ(rows[0]["error"], "Failed to open provided file: Permission denied");
}

TEST(Cli, TableWritesANameThatIsNotUtf8AsValidJsonWithItsBytes) {
  ScratchFolder folder;
  const std::string name = "caf\xe9 \xff.sor";  // Latin-1, as an old archive may name it
  write_file(folder / name, *read_file(corpus_file("grandway_11.SOR")));
  const CliRun run = run_cli("table --format jsonl " + quoted(folder.path().string()));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<json> rows = reply_lines(run.out);  // parsing fails on text that is not UTF-8
  ASSERT_EQ(rows.size(), 1u);
  // \xe9 is a three-byte lead byte cut short by the space, and \xff can never start a sequence;
  // each becomes one U+FFFD, and the space is kept as itself.
  EXPECT_EQ(rows[0]["path"], folder / "caf\uFFFD \uFFFD.sor");
  EXPECT_EQ(rows[0]["file_name"], "caf\uFFFD \uFFFD.sor");
  // The name's real bytes survive only in path_bytes_base64; decoding it must give back the exact
  // path.
  const std::string bytes = rows[0]["path_bytes_base64"];
  auto decoded = decode_base64(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(decoded->data()), decoded->size()), folder / name);
}

TEST(Cli, InvokeAnswersEveryLineAndGoesOn) {
  ScratchFolder folder;
  const std::string trace = folder / "t.sor";
  // Seven malformed lines: not JSON, an array, no cmd, a cmd that is not a string, no args, args
  // that are not an object, and an empty line; then an unknown command, a save, and a load of what
  // was saved.
  const std::string input =
      "not json\n"
      "[1]\n"
      "{\"args\": {}}\n"
      "{\"cmd\": 5, \"args\": {}}\n"
      "{\"cmd\": \"get_summary\"}\n"
      "{\"cmd\": \"get_summary\", \"args\": []}\n"
      "\n"
      "{\"cmd\": \"nope\", \"args\": {}}\n"
      "{\"cmd\": \"save_annotations\", \"args\": {\"path\": " + json(trace).dump() +
      ", \"annotations\": {\"cursors\": [{\"label\": \"A\", \"distance_m\": 1e3}]}}}\n"
      "{\"cmd\": \"load_annotations\", \"args\": {\"path\": " + json(trace).dump() + "}}\n";
  const CliRun run = run_cli("invoke", input);
  // Bad lines are answered, not fatal: the run still exits 0 and answers all ten.
  ASSERT_EQ(run.status, 0);
  const std::vector<json> replies = reply_lines(run.out);
  ASSERT_EQ(replies.size(), 10u);
  for (std::size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(replies[i].contains("error") && replies[i]["error"].is_string());
  }
  // A request with no args is answered as if path were missing from them.
  EXPECT_EQ(replies[4]["error"],
            "invalid args `path` for command `get_summary`: command get_summary missing required key path");
  EXPECT_EQ(replies[7], json({{"error", "command nope not found"}}));
  EXPECT_EQ(replies[8], json({{"ok", nullptr}}));
  // The saved 1e3 comes back as 1000.0, and the markers the save left out as an empty list.
  EXPECT_EQ(replies[9], json::parse(R"({"ok": {"cursors": [{"label": "A", "distance_m": 1000.0}], "markers": []}})"));
}

TEST(Cli, InvokeReportsAMemberGivenTwiceWhereItStands) {
  ScratchFolder folder;
  const std::string trace = json(folder / "t.sor").dump();
  // Duplicates inside args are reported in the command's own words as a duplicate field;
  // duplicates at the top of the request are refused as invalid JSON; a repeated member the
  // command does not read, x, does not stop the load.
  const std::pair<std::string, json> kLines[] = {
      {"{\"cmd\": \"save_annotations\", \"args\": {\"path\": " + trace +
           ", \"annotations\": {\"markers\": [], \"markers\": []}}}",
       {{"error", "invalid args `annotations` for command `save_annotations`: duplicate field `markers`"}}},
      {"{\"cmd\": \"load_annotations\", \"args\": {\"path\": " + trace + ", \"path\": " + trace + "}}",
       {{"error", "invalid args `path` for command `load_annotations`: duplicate field `path`"}}},
      {"{\"cmd\": \"load_annotations\", \"args\": {\"path\": " + trace + ", \"x\": 1, \"x\": 2}}",
       json::parse(R"({"ok": {"cursors": [], "markers": []}})")},
      {"{\"cmd\": \"nope\", \"cmd\": \"load_annotations\", \"args\": {}}",
       {{"error", "request is not valid JSON: duplicate member \"cmd\""}}},
      {"{\"cmd\": \"load_annotations\", \"args\": {}, \"args\": {}}",
       {{"error", "request is not valid JSON: duplicate member \"args\""}}},
  };
  std::string input;
  for (const auto& [line, reply] : kLines) input += line + "\n";
  const CliRun run = run_cli("invoke", input);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<json> replies = reply_lines(run.out);
  ASSERT_EQ(replies.size(), std::size(kLines));
  for (std::size_t i = 0; i < replies.size(); ++i) {
    SCOPED_TRACE(kLines[i].first);
    EXPECT_EQ(replies[i], kLines[i].second);
  }
  // The refused save wrote no annotations file.
  EXPECT_FALSE(std::filesystem::exists(folder / "t.sor.annotations.json"));
}

TEST(Cli, InvokeRefusesALineWithBytesAfterANul) {
  const std::string request = R"({"cmd": "load_annotations", "args": {"path": "t.sor"}})";
  // A valid request, a NUL, then more text on the same line.
  const CliRun run = run_cli("invoke", request + '\0' + " junk\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // The whole line is refused although a valid request precedes the NUL; the offset equals the
  // request's length, since the NUL comes straight after it.
  const json refused = {{"error", "request is not valid JSON: unexpected NUL byte at offset " +
                                       std::to_string(request.size())}};
  EXPECT_EQ(reply_lines(run.out), std::vector<json>{refused});
}

}  // namespace
}  // namespace traceloom
