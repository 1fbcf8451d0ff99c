// traceloom-cli: the native core without a window.
//
//   traceloom-cli record FILE    the decoded record as JSON
//   traceloom-cli summary FILE   the plotted summary as JSON
//   traceloom-cli bidir A B [--tolerance M] [--format json|csv] [JUDGING]
//                                the events of one fibre shot from both ends,
//                                lined up and averaged (JSON by default)
//   traceloom-cli table [--format csv|jsonl] [JUDGING] PATH...
//                                the traces table's lines over the SOR files
//                                (folders walked): JSON lines, each a trace or
//                                a pair with its analysis, or CSV with a
//                                header line (the default), one row per trace
//                                with its pair; a file that cannot be read is
//                                a trace with its error text and makes the
//                                exit status 1
//   JUDGING: --launch-cord METRES --receive-cord METRES --limits FILE.json
//                                the cords (0, none, by default) and the
//                                acceptance limits (limits_file.h)
//   traceloom-cli invoke         JSON requests on standard input, one per line:
//                                {"cmd": "<name>", "args": {...}} ("args" may be
//                                left out or null for a call without
//                                arguments); one reply per line: {"ok": <value>}
//                                or {"error": "<text>"}
//
// Errors go to standard error with exit status 1; a wrong command line prints
// the usage with exit status 2, and a wrong option value (a cord that is not
// a length, a limits file that cannot be read or is wrong) one line naming it,
// with exit status 2 too.
#include <charconv>
#include <cmath>
#include <csignal>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/cli/spooled_texts.h"
#include "src/core/bidirectional.h"
#include "src/core/bidirectional_text.h"
#include "src/core/command_request.h"
#include "src/core/commands.h"
#include "src/core/limits_file.h"
#include "src/core/opened_traces.h"
#include "src/core/record_json.h"
#include "src/core/summary.h"
#include "src/core/trace_files.h"
#include "src/core/trace_lines.h"
#include "src/core/trace_lines_text.h"
#include "src/core/trace_table.h"
#include "src/core/verdict_texts.h"
#include "support/exception_text.h"
#include "support/json_text.h"

namespace {

using traceloom::Error;
using traceloom::Result;
using traceloom::core::OpenedTraces;

constexpr std::string_view kUsage =
    "usage: traceloom-cli record FILE     print the decoded record as JSON\n"
    "       traceloom-cli summary FILE    print the plotted summary as JSON\n"
    "       traceloom-cli bidir A.sor B.sor [--tolerance M] [--format json|csv] [JUDGING]\n"
    "                                     line up one fibre shot from both ends\n"
    "       traceloom-cli table [--format csv|jsonl] [JUDGING] PATH...\n"
    "                                     the traces table's lines, traces shot from both ends\n"
    "                                     paired and analysed, folders walked\n"
    "       JUDGING: [--launch-cord METRES] [--receive-cord METRES] [--limits FILE.json]\n"
    "                                     the cords (0: none) and the acceptance limits\n"
    "       traceloom-cli invoke          run JSON requests from standard input, one per line:\n"
    "                                     {\"cmd\": \"<name>\", \"args\": {...}}\n";

int print_record(const std::string& path) {
  auto record = traceloom::core::read_trace_record(path);
  if (!record) {
    std::cerr << record.error().message() << '\n';
    return 1;
  }
  std::cout << traceloom::to_json_text(traceloom::core::record_json(*record)) << '\n';
  return 0;
}

int print_summary(const std::string& path) {
  OpenedTraces traces(std::cerr);  // standard output carries only the summary
  auto opened = traces.open_sorfile(path);
  if (!opened) {
    std::cerr << opened.error().message() << '\n';
    return 1;
  }
  auto summary = traces.get_summary(path);
  if (!summary) {
    std::cerr << summary.error().message() << '\n';
    return 1;
  }
  std::cout << traceloom::core::summary_json_text(*summary) << '\n';
  return 0;
}

// A command line that cannot be run: an Error with an empty message calls
// for the usage; any other names the wrong value.
Error usage_fault() { return Error(""); }

// The cords and limits that `table` and `bidir` judge by.
struct JudgingOptions {
  traceloom::core::CordLengths cords;
  traceloom::core::AcceptanceLimits limits;
};

Result<double> cord_length(std::string_view option, std::string_view value) {
  double metres = 0;
  const auto [end, fault] = std::from_chars(value.data(), value.data() + value.size(), metres);
  if (fault != std::errc() || end != value.data() + value.size() || !std::isfinite(metres) || metres < 0) {
    return Error(std::string(option) + ": " + traceloom::core::kNotACordLength + std::string(value));
  }
  return metres;
}

// Takes `option` and its value when it is a judging option: true when taken.
Result<bool> take_judging_option(std::string_view option, std::string_view value, JudgingOptions& judging) {
  if (option == "--launch-cord" || option == "--receive-cord") {
    auto metres = cord_length(option, value);
    if (!metres) return std::move(metres).error();
    (option == "--launch-cord" ? judging.cords.launch_m : judging.cords.receive_m) = *metres;
    return true;
  }
  if (option == "--limits") {
    auto limits = traceloom::core::read_limits_file(std::string(value));
    if (!limits) return std::move(limits).error();
    judging.limits = std::move(*limits);
    return true;
  }
  return false;
}

struct BidirOptions {
  std::string path_a;
  std::string path_b;
  std::optional<double> tolerance_m;
  bool csv = false;
  JudgingOptions judging;
};

// The options after "bidir".
Result<BidirOptions> bidir_options(std::span<char* const> args) {
  if (args.size() < 2) return usage_fault();
  BidirOptions options{args[0], args[1], std::nullopt, false, {}};
  for (std::size_t i = 2; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return usage_fault();
    const std::string_view option = args[i];
    const std::string_view value = args[i + 1];
    auto judging = take_judging_option(option, value, options.judging);
    if (!judging) return std::move(judging).error();
    if (*judging) continue;
    if (option == "--tolerance") {
      double metres = 0;
      const auto [end, fault] = std::from_chars(value.data(), value.data() + value.size(), metres);
      if (fault != std::errc() || end != value.data() + value.size() || !std::isfinite(metres) || metres < 0) {
        return usage_fault();
      }
      options.tolerance_m = metres;
    } else if (option == "--format" && (value == "json" || value == "csv")) {
      options.csv = value == "csv";
    } else {
      return usage_fault();
    }
  }
  return options;
}

// A trace file read for the two-ended analysis as the window opens it: its
// record, and its plotted levels, none when it cannot be plotted (the
// analysis reads only the record then).
struct TraceForAnalysis {
  traceloom::sor::SORFile record;
  traceloom::core::OtdrDataSummary levels;
};

Result<TraceForAnalysis> read_for_analysis(const std::string& path) {
  auto record = traceloom::core::read_trace_record(path);
  if (!record) return std::move(record).error();
  auto levels = traceloom::core::build_summary(*record);
  return TraceForAnalysis{std::move(*record), levels ? std::move(*levels) : traceloom::core::OtdrDataSummary{}};
}

Result<traceloom::core::BidirectionalResult> analyse_pair(const std::string& path_a, const TraceForAnalysis& a,
                                                          const std::string& path_b, const TraceForAnalysis& b,
                                                          std::optional<double> tolerance_m,
                                                          const JudgingOptions& judging) {
  return traceloom::core::analyse_bidirectional({path_a, a.record, a.levels}, {path_b, b.record, b.levels},
                                                tolerance_m, judging.limits, judging.cords);
}

int print_bidirectional(const BidirOptions& options) {
  // Standard output carries only the result; each file read is logged to
  // standard error as the window logs opening it.
  std::vector<TraceForAnalysis> traces;
  for (const std::string& path : {options.path_a, options.path_b}) {
    std::cerr << "Opening '" << path << "'" << std::endl;
    auto trace = read_for_analysis(path);
    if (!trace) {
      std::cerr << trace.error().message() << '\n';
      return 1;
    }
    traces.push_back(std::move(*trace));
  }
  auto result = analyse_pair(options.path_a, traces[0], options.path_b, traces[1], options.tolerance_m, options.judging);
  if (!result) {
    std::cerr << result.error().message() << '\n';
    return 1;
  }
  if (options.csv) {
    std::cout << traceloom::core::bidirectional_csv(*result);
  } else {
    std::cout << traceloom::to_json_text(traceloom::core::bidirectional_json(*result)) << '\n';
  }
  return 0;
}

struct TableOptions {
  std::vector<std::string> paths;
  bool jsonl = false;
  JudgingOptions judging;
};

// The options after "table". "--" ends the options, for paths that begin
// with "--".
Result<TableOptions> table_options(std::span<char* const> args) {
  TableOptions options;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (options_ended || !arg.starts_with("--")) {
      options.paths.emplace_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (i + 1 >= args.size()) {
      return usage_fault();
    } else if (auto judging = take_judging_option(arg, args[i + 1], options.judging); !judging || *judging) {
      if (!judging) return std::move(judging).error();
      ++i;
    } else if (arg == "--format" &&
               (std::string_view(args[i + 1]) == "csv" || std::string_view(args[i + 1]) == "jsonl")) {
      options.jsonl = std::string_view(args[++i]) == "jsonl";
    } else {
      return usage_fault();
    }
  }
  if (options.paths.empty()) return usage_fault();
  return options;
}

// The table counts the events shown with the view's display thresholds as
// they are by default.
constexpr traceloom::core::DisplayThresholds kThresholds;

// The row of the trace file at `path`, read and decoded.
traceloom::core::TraceTableRow read_row(const std::string& path, const TableOptions& options) {
  return traceloom::core::read_trace_table_row(path, options.judging.limits, kThresholds, options.judging.cords);
}

// The line of a trace alone, as printed.
std::string trace_line_text(const traceloom::core::TraceTableRow& row, bool jsonl) {
  if (jsonl) return traceloom::to_json_text(traceloom::core::trace_line_json(row)) + '\n';
  std::string text;
  traceloom::core::append_trace_csv_line(text, row);
  return text;
}

// The line of a pair, as printed: both files read again, for their rows and
// the analysis. A file that can no longer be read gives a failed row, and the
// analysis fails with its error. `decoded` is cleared then.
std::string pair_line_text(const std::string& path_a, const std::string& path_b, bool by_hand,
                           const TableOptions& options, bool& decoded) {
  const Result<TraceForAnalysis> a = read_for_analysis(path_a);
  const Result<TraceForAnalysis> b = read_for_analysis(path_b);
  const auto row = [&](const std::string& path, const Result<TraceForAnalysis>& trace) {
    if (!trace) {
      decoded = false;
      return traceloom::core::failed_trace_table_row(path, trace.error().message());
    }
    return traceloom::core::trace_table_row(path, trace->record, options.judging.limits, kThresholds,
                                            options.judging.cords);
  };
  const traceloom::core::TraceTableRow row_a = row(path_a, a);
  const traceloom::core::TraceTableRow row_b = row(path_b, b);
  const auto analysis = [&]() -> Result<traceloom::core::BidirectionalResult> {
    if (!a) return a.error();
    if (!b) return b.error();
    return analyse_pair(path_a, *a, path_b, *b, std::nullopt, options.judging);
  }();
  if (options.jsonl) {
    return traceloom::to_json_text(traceloom::core::pair_line_json(row_a, row_b, by_hand, analysis)) + '\n';
  }
  std::string text;
  traceloom::core::append_pair_csv_lines(text, row_a, row_b, analysis);
  return text;
}

// What the table keeps of each trace while the pairs are found: what the
// pairing rule reads of it, and where the line it gives alone was set aside.
struct ReadTraces {
  std::vector<traceloom::core::PairingFacts> facts;
  std::vector<std::optional<traceloom::cli::SpooledTexts::Place>> set_aside;
  bool every_file_decoded = true;
};

// Reads and decodes each file in turn, setting its line alone aside in `spool`.
ReadTraces read_traces(const TableOptions& options, traceloom::cli::SpooledTexts& spool) {
  const std::vector<std::string> paths = traceloom::core::expand_folders(options.paths);
  ReadTraces read;
  read.facts.reserve(paths.size());
  read.set_aside.reserve(paths.size());
  for (const std::string& path : paths) {
    const traceloom::core::TraceTableRow row = read_row(path, options);
    if (row.error) read.every_file_decoded = false;
    read.set_aside.push_back(spool.keep(trace_line_text(row, options.jsonl)));
    read.facts.push_back(traceloom::core::pairing_facts(row));
  }
  return read;
}

// Each file is read and decoded once to find the pairs: what the pairing rule
// reads of it stays in memory, and the line it gives alone is set aside in a
// temporary file. Once every file is in, the lines are printed in the order
// listed: a trace alone as set aside (or read again, when it could not be), a
// pair by reading its two files again, for its rows and its analysis. So an
// archive takes the memory of its traces' pairing facts, and of one pair of
// traces.
int print_table(const TableOptions& options) {
  traceloom::cli::SpooledTexts spool;
  ReadTraces traces = read_traces(options, spool);
  if (!options.jsonl) std::cout << traceloom::core::trace_lines_csv_header();
  for (const traceloom::core::TraceLine& line : traceloom::core::trace_lines(traces.facts, {})) {
    const std::string& path_a = traces.facts[line.a].path;
    if (line.b) {
      std::cout << pair_line_text(path_a, traces.facts[*line.b].path, line.by_hand, options,
                                  traces.every_file_decoded);
      continue;
    }
    std::optional<std::string> text;
    if (traces.set_aside[line.a]) text = spool.text_at(*traces.set_aside[line.a]);
    if (!text) {
      text = trace_line_text(read_row(path_a, options), options.jsonl);
    }
    std::cout << *text;
  }
  // Rows lost to a full disk must not pass for a complete table.
  if (!std::cout.flush()) {
    std::cerr << "traceloom-cli: the table could not be written to standard output\n";
    return 1;
  }
  return traces.every_file_decoded ? 0 : 1;
}

std::string error_reply(std::string_view text) {
  return traceloom::to_json_text({{"error", std::string(text)}});
}

// How invoke words a request line it refuses.
constexpr traceloom::core::RequestFaultTexts kRequestFaults{
    "request is not valid JSON",
    "request must be a JSON object",
    "request needs a string member \"cmd\"",
    "request needs an object member \"args\"",
};

// One request line to one reply line. A line that is not JSON is answered
// with the JSON reader's description too, so that whoever wrote it can mend it.
std::string answer(OpenedTraces& traces, std::string_view line) {
  auto request = traceloom::core::read_command_request(line, kRequestFaults);
  if (!request) {
    const traceloom::Error& fault = request.error();
    return error_reply(fault.detail().empty() ? fault.message() : fault.message() + ": " + fault.detail());
  }
  auto reply = traceloom::core::run_command(traces, *request);
  if (!reply) return error_reply(reply.error().message());
  // The reply is JSON text already, written by the command table.
  return "{\"ok\":" + *reply + "}";
}

int invoke() {
  OpenedTraces traces(std::cerr);  // standard output carries only the replies
  std::string line;
  while (std::getline(std::cin, line)) {
    std::string reply;
    // Running out of memory on one line answers that line; the run goes on.
    if (auto failure = traceloom::run_catching([&] { reply = answer(traces, line); })) {
      reply = error_reply("request failed: " + *failure);
    }
    std::cout << reply << std::endl;
  }
  return 0;
}

// Runs `body`, which prints its output; a failure it throws, such
// as running out of memory, is one line on standard error and exit status 1.
template <typename Body>
int guarded(Body&& body) {
  int status = 1;
  if (auto failure = traceloom::run_catching([&] { status = body(); })) {
    std::cerr << "traceloom-cli: " << *failure << '\n';
    return 1;
  }
  return status;
}

// A wrong option value: one line naming it, and the status of a wrong
// command line.
int wrong_value(const Error& fault) {
  std::cerr << "traceloom-cli: " << fault.message() << '\n';
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "record" && argc == 3) return guarded([&] { return print_record(argv[2]); });
  if (mode == "summary" && argc == 3) return guarded([&] { return print_summary(argv[2]); });
  const auto rest = [&] { return std::span(argv + 2, static_cast<std::size_t>(argc - 2)); };
  if (mode == "bidir") {
    const auto options = bidir_options(rest());
    if (options) return guarded([&] { return print_bidirectional(*options); });
    if (!options.error().message().empty()) return wrong_value(options.error());
  }
  if (mode == "table") {
    const auto options = table_options(rest());
    if (options) return guarded([&] { return print_table(*options); });
    if (!options.error().message().empty()) return wrong_value(options.error());
  }
  if (mode == "invoke" && argc == 2) {
    // A save past the file-size limit, or into a pipe whose reader has gone,
    // must answer with its error, not end the run.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    return invoke();
  }
  std::cerr << kUsage;
  return 2;
}
