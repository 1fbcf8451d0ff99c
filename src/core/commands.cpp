/*
 * Turns one command call into its reply text. run_command finds the handler by exact name in a
 * fixed table, wraps the arguments object and the noted duplicate members in an Arguments, and
 * runs the handler inside run_catching so that a thrown failure becomes an Error. Each handler
 * takes its arguments in a fixed order through take or take_optional, stopping at the first fault,
 * then calls into OpenedTraces or a file helper and writes the result as JSON text. The two
 * judging commands share take_judging and route analyses through the cache held by OpenedTraces,
 * whose stored reply text is returned or spliced in as is.
 */
#include "src/core/commands.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "src/core/annotations.h"
#include "src/core/bidirectional.h"
#include "src/core/export_writer.h"
#include "src/core/limits_file.h"
#include "src/core/record_json.h"
#include "src/core/reveal.h"
#include "src/core/settings_file.h"
#include "src/core/sidecar.h"
#include "src/core/trace_lines.h"
#include "src/core/trace_lines_text.h"
#include "src/core/trace_table.h"
#include "support/exception_text.h"
#include "support/json_read.h"
#include "support/json_text.h"

namespace traceloom::core {
namespace {

using json = nlohmann::json;

// The argument a member given twice belongs to: the one whose value holds
// it, or the argument itself when it is the member given twice.
std::string argument_holding(const DuplicateMember& duplicate) {
  // An empty object pointer means the member given twice sits directly in the arguments object, so
  // its own name is the argument.
  if (duplicate.object.empty()) return duplicate.name;
  // Otherwise climb to the pointer's first token. For "/annotations/items/0" the parents run
  // "/annotations/items", "/annotations", then the root, so the loop stops at "/annotations" and
  // its last token "annotations" is returned.
  json::json_pointer argument = duplicate.object;
  while (!argument.parent_pointer().empty()) argument = argument.parent_pointer();
  return argument.back();
}

// Takes one argument by key and converts it, or fails the call naming the key.
class Arguments {
 public:
  // Keeps a reference to `args`, not a copy, so an Arguments must not outlive the object it reads;
  // run_command builds each one for a single handler call.
  Arguments(std::string_view command, const json& args, std::span<const DuplicateMember> duplicates)
      : command_(command), args_(args), duplicates_(duplicates) {}

  // Checks run in a fixed order: presence, then duplicates, then conversion. A duplicated argument
  // therefore fails as "duplicate field" even when its first value would convert. Every fault is
  // wrapped by invalid as "invalid args `key` for command `name`: reason".
  template <typename T>
  Result<T> take(const char* key, Result<T> (*convert)(const json&)) const {
    // Arguments that are not an object take the missing-key path, so every required key is
    // reported missing.
    const auto found = args_.is_object() ? args_.find(key) : args_.end();
    if (!args_.is_object() || found == args_.end()) {
      return invalid(key, "command " + command_ + " missing required key " + key);
    }
    // A duplicate nested anywhere inside this argument's value also fails it, since
    // argument_holding maps it to the top-level key.
    for (const DuplicateMember& duplicate : duplicates_) {
      if (argument_holding(duplicate) == key) {
        return invalid(key, duplicate_field(duplicate.name).message());
      }
    }
    auto value = convert(*found);
    if (!value) return invalid(key, value.error().message());
    return value;
  }

  // An argument that may be left out: absent then, and checked as take does
  // when given.
  template <typename T>
  Result<std::optional<T>> take_optional(const char* key, Result<T> (*convert)(const json&)) const {
    // An absent key yields the empty optional without a duplicate check. A key given as null is
    // still passed to the converter, which is how read_link_limit can read null as off.
    if (!args_.is_object() || !args_.contains(key)) return std::optional<T>();
    auto value = take(key, convert);
    // The fault is passed up unchanged, already wrapped by take.
    if (!value) return std::move(value).error();
    return std::optional<T>(std::move(*value));
  }

 private:
  Error invalid(const char* key, const std::string& reason) const {
    return Error("invalid args `" + std::string(key) + "` for command `" + command_ +
                 "`: " + reason);
  }

  std::string command_;
  const json& args_;
  std::span<const DuplicateMember> duplicates_;
};

// The reply for operations that return nothing on success.
Result<std::string> nothing(Result<void> outcome) {
  // Maps any success of a void operation to the JSON text null and passes its Error through as is.
  if (!outcome) return std::move(outcome).error();
  return std::string("null");
}

Result<std::string> open_sorfile(OpenedTraces& traces, const Arguments& args) {
  auto path = args.take<std::string>("path", read_string);
  if (!path) return std::move(path).error();
  auto opened = traces.open_sorfile(*path);
  if (!opened) return std::move(opened).error();
  return to_json_text(*opened);
}

Result<std::string> close_sorfile(OpenedTraces& traces, const Arguments& args) {
  auto path = args.take<std::string>("path", read_string);
  if (!path) return std::move(path).error();
  // Answers null whether or not the path was open, since close_sorfile gives nothing to check.
  traces.close_sorfile(*path);
  return std::string("null");
}

Result<std::string> get_sorfile(OpenedTraces& traces, const Arguments& args) {
  auto path = args.take<std::string>("path", read_string);
  if (!path) return std::move(path).error();
  auto record = traces.get_sorfile(*path);
  if (!record) return std::move(record).error();
  return to_json_text(record_json(*record));
}

Result<std::string> get_summary(OpenedTraces& traces, const Arguments& args) {
  auto path = args.take<std::string>("path", read_string);
  if (!path) return std::move(path).error();
  auto summary = traces.get_summary(*path);
  if (!summary) return std::move(summary).error();
  return summary_json_text(*summary);
}

Result<std::string> load_annotations(OpenedTraces&, const Arguments& args) {
  auto path = args.take<std::string>("path", read_string);
  if (!path) return std::move(path).error();
  // Qualified with core:: because this handler's own name hides the library function of the same
  // name.
  auto annotations = core::load_annotations(*path);
  if (!annotations) return std::move(annotations).error();
  return to_json_text(annotations_json(*annotations));
}

Result<std::string> save_annotations(OpenedTraces&, const Arguments& args) {
  auto path = args.take<std::string>("path", read_string);
  if (!path) return std::move(path).error();
  auto annotations = args.take<Annotations>("annotations", annotations_from_json);
  if (!annotations) return std::move(annotations).error();
  return nothing(core::save_annotations(*path, *annotations));
}

// Only an object is accepted. Its members are not inspected here, and the value is copied into the
// Result.
Result<json> read_settings_object(const json& value) {
  if (!value.is_object()) return Error(kSettingsNotAnObject);
  return value;
}

Result<std::string> load_settings(OpenedTraces& traces, const Arguments&) {
  auto settings = traces.settings().load();
  if (!settings) return std::move(settings).error();
  return to_json_text(*settings);
}

Result<std::string> save_settings(OpenedTraces& traces, const Arguments& args) {
  auto settings = args.take<json>("settings", read_settings_object);
  if (!settings) return std::move(settings).error();
  return nothing(traces.settings().save(*settings));
}

Result<std::string> save_png(OpenedTraces&, const Arguments& args) {
  auto path = args.take<std::string>("path", read_string);
  if (!path) return std::move(path).error();
  auto data = args.take<std::string>("dataB64", read_string);
  if (!data) return std::move(data).error();
  return nothing(core::save_png(*path, *data));
}

Result<std::string> reveal_in_finder(OpenedTraces&, const Arguments& args) {
  auto path = args.take<std::string>("path", read_string);
  if (!path) return std::move(path).error();
  return nothing(core::reveal_in_finder(*path));
}

// A tolerance is a distance: never below zero.
Result<double> read_tolerance(const json& value) {
  auto metres = read_f64(value);
  // A negative number gets this message, so -5 fails and 0 is kept. A value that is not a number
  // keeps read_f64's own error.
  if (metres && *metres < 0) {
    return Error("invalid value: " + describe_unexpected(value) + ", expected a distance of at least 0 m");
  }
  return metres;
}

// A limit left out keeps its default.
Result<void> take_limit(const Arguments& args, const char* key, double& limit) {
  auto given = args.take_optional<double>(key, read_f64);
  if (!given) return std::move(given).error();
  // When absent, `limit` keeps the default the caller set; when given, any number read_f64 accepts
  // overwrites it, with no range check here.
  if (*given) limit = **given;
  return {};
}

// The limits and cords both judging commands take, each left out for its
// default: the event limits, the link limits (null is off), the limit set's
// name and the two cords.
Result<void> take_judging(const Arguments& args, AcceptanceLimits& limits, CordLengths& cords) {
  // Each table pairs a key with the field it fills. The order of the loops fixes which fault is
  // reported when several arguments are wrong: event limits, link limits, the name, then the
  // cords.
  const std::pair<const char*, double*> kEventLimits[] = {
      {"max_non_reflective_loss_db", &limits.max_non_reflective_loss_db},
      {"max_reflective_loss_db", &limits.max_reflective_loss_db},
      {"max_reflectance_db", &limits.max_reflectance_db},
  };
  for (const auto& [key, limit] : kEventLimits) {
    if (auto taken = take_limit(args, key, *limit); !taken) return taken;
  }
  const std::pair<const char*, std::optional<double>*> kLinkLimits[] = {
      {"max_link_loss_db", &limits.max_link_loss_db},
      {"max_attenuation_db_per_km", &limits.max_attenuation_db_per_km},
  };
  for (const auto& [key, limit] : kLinkLimits) {
    // There are two layers of optional. The outer one is empty when the key is left out, which
    // keeps the default; the inner one is empty when null was given, which switches the limit off.
    auto given = args.take_optional<std::optional<double>>(key, read_link_limit);
    if (!given) return std::move(given).error();
    if (*given) *limit = **given;
  }
  auto name = args.take_optional<std::string>("limits_name", read_string);
  if (!name) return std::move(name).error();
  // Unlike the numbers, the name is assigned whether given or not, so leaving it out makes it
  // absent.
  limits.name = std::move(*name);
  const std::pair<const char*, double*> kCords[] = {
      {"launch_cord_m", &cords.launch_m},
      {"receive_cord_m", &cords.receive_m},
  };
  for (const auto& [key, cord] : kCords) {
    // read_cord_length refuses negative lengths, as the header's launch_cord_m example shows for
    // -5.
    auto given = args.take_optional<double>(key, read_cord_length);
    if (!given) return std::move(given).error();
    if (*given) *cord = **given;
  }
  return {};
}

Result<std::string> analyse_bidirectional(OpenedTraces& traces, const Arguments& args) {
  auto path_a = args.take<std::string>("path_a", read_string);
  if (!path_a) return std::move(path_a).error();
  auto path_b = args.take<std::string>("path_b", read_string);
  if (!path_b) return std::move(path_b).error();
  // Left as an empty optional when absent, so the analysis chooses its own default tolerance
  // rather than this handler.
  auto tolerance = args.take_optional<double>("tolerance_m", read_tolerance);
  if (!tolerance) return std::move(tolerance).error();
  AcceptanceLimits limits;
  CordLengths cords;
  if (auto taken = take_judging(args, limits, cords); !taken) return std::move(taken).error();
  // The analysis comes from the cache held beside the opened traces for both paths and these
  // inputs, so a repeat call reuses it.
  const SharedAnalysis result = traces.analyses().analyse(traces, *path_a, *path_b, {*tolerance, limits, cords});
  // The cached value already holds either the reply text or the analysis's error, and that becomes
  // this call's result.
  return *result;
}

// A sequence whose every item `read_item` reads.
template <typename Item>
Result<std::vector<Item>> read_sequence(const json& value, Result<Item> (*read_item)(const json&)) {
  // A non-array fails naming the expected shape. The first item that fails stops the read with
  // that item's own error, which does not say which index it was.
  if (!value.is_array()) return invalid_type(value, "a sequence");
  std::vector<Item> items;
  items.reserve(value.size());
  for (const json& item : value) {
    auto read = read_item(item);
    if (!read) return std::move(read).error();
    items.push_back(std::move(*read));
  }
  return items;
}

Result<std::vector<std::string>> read_paths(const json& value) { return read_sequence(value, read_string); }

// A pair the user made: {"a": path, "b": path}, A first.
Result<TracePair> read_hand_pair(const json& value) {
  if (!value.is_object()) return invalid_type(value, "struct HandPair");
  // Both paths start empty and the third member is set true. A missing "a" or "b" fails as
  // missing_field, and any other keys are ignored.
  TracePair pair{{}, {}, true};
  for (const auto& [key, path] : {std::pair{"a", &pair.a}, std::pair{"b", &pair.b}}) {
    const auto found = value.find(key);
    if (found == value.end()) return missing_field(key);
    auto read = read_string(*found);
    if (!read) return std::move(read).error();
    *path = std::move(*read);
  }
  return pair;
}

Result<std::vector<TracePair>> read_hand_pairs(const json& value) { return read_sequence(value, read_hand_pair); }

// The traces table's line of one pair, its analysis kept beside the opened
// traces as text: a pair asked for again writes only its rows.
std::string pair_line(OpenedTraces& traces, const TraceTableRow& a, const TraceTableRow& b, bool by_hand,
                      const AnalysisInputs& inputs) {
  // Goes through the same cache as analyse_bidirectional with the table's inputs, so a pair asked
  // for again only rewrites its rows around the kept analysis text.
  const SharedAnalysis analysis = traces.analyses().analyse(traces, a.path, b.path, inputs);
  return pair_line_text(a, b, by_hand, *analysis);
}

Result<std::string> get_trace_table(OpenedTraces& traces, const Arguments& args) {
  auto paths = args.take<std::vector<std::string>>("paths", read_paths);
  if (!paths) return std::move(paths).error();
  auto tolerance = args.take_optional<double>("tolerance_m", read_tolerance);
  if (!tolerance) return std::move(tolerance).error();
  // Tolerance, judging arguments, thresholds, paired and unpaired are taken in this order, and
  // each stops the call at its first fault before any trace is read.
  AnalysisInputs inputs{*tolerance, {}, {}};
  if (auto taken = take_judging(args, inputs.limits, inputs.cords); !taken) return std::move(taken).error();
  DisplayThresholds thresholds;
  const std::pair<const char*, double*> kThresholds[] = {
      {"loss_threshold_db", &thresholds.loss_threshold_db},
      {"reflectance_threshold_db", &thresholds.reflectance_threshold_db},
  };
  for (const auto& [key, threshold] : kThresholds) {
    if (auto taken = take_limit(args, key, *threshold); !taken) return std::move(taken).error();
  }
  auto paired = args.take_optional<std::vector<TracePair>>("paired", read_hand_pairs);
  if (!paired) return std::move(paired).error();
  auto unpaired = args.take_optional<std::vector<std::string>>("unpaired", read_paths);
  if (!unpaired) return std::move(unpaired).error();

  std::vector<TraceTableRow> rows;
  rows.reserve(paths->size());
  for (const std::string& path : *paths) {
    // A path that is not open, or cannot be made into a row, gives a failed row carrying the error
    // text, so one bad path never fails the whole table.
    auto row = traces.with_sorfile(path, [&](const sor::SORFile& record) {
      return trace_table_row(path, record, inputs.limits, thresholds, inputs.cords);
    });
    rows.push_back(row ? std::move(*row) : failed_trace_table_row(path, row.error().message()));
  }
  // Both hand pairings stay empty when their arguments were left out.
  HandPairings hand;
  if (*paired) hand.paired = std::move(**paired);
  if (*unpaired) hand.unpaired = {(*unpaired)->begin(), (*unpaired)->end()};
  // The array's text, line by line, as to_json_text would write it.
  std::string reply = "[";
  // The reply is assembled by hand so that each pair's cached analysis text can be spliced in
  // without reparsing. Two lines give "[" L1 "," L2 "]", and no lines give "[]".
  for (const TraceLine& line : trace_lines(rows, hand)) {
    // The opening bracket alone has size 1, so a comma goes before every line except the first.
    if (reply.size() > 1) reply += ',';
    // line.a and line.b index into rows; a pair's B row gets no line of its own.
    reply += line.b ? pair_line(traces, rows[line.a], rows[*line.b], line.by_hand, inputs)
                    : to_json_text(trace_line_json(rows[line.a]));
  }
  reply += ']';
  return reply;
}

Result<std::string> begin_export(OpenedTraces& traces, const Arguments& args) {
  auto path = args.take<std::string>("path", read_string);
  if (!path) return std::move(path).error();
  auto token = traces.exports().begin(*path);
  if (!token) return std::move(token).error();
  return to_json_text(*token);
}

Result<std::string> append_export(OpenedTraces& traces, const Arguments& args) {
  auto token = args.take<std::string>("token", read_string);
  if (!token) return std::move(token).error();
  auto data = args.take<std::string>("dataB64", read_string);
  if (!data) return std::move(data).error();
  return nothing(traces.exports().append(*token, *data));
}

Result<std::string> finish_export(OpenedTraces& traces, const Arguments& args) {
  auto token = args.take<std::string>("token", read_string);
  if (!token) return std::move(token).error();
  return nothing(traces.exports().finish(*token));
}

Result<std::string> abort_export(OpenedTraces& traces, const Arguments& args) {
  auto token = args.take<std::string>("token", read_string);
  if (!token) return std::move(token).error();
  // abort reports nothing, so the answer is null even for a token not in progress.
  traces.exports().abort(*token);
  return std::string("null");
}

struct Command {
  std::string_view name;
  Result<std::string> (*run)(OpenedTraces&, const Arguments&);
};

// The declared size must stay equal to the number of entries listed: too many fail to compile, and
// too few leave default entries in the table.
constexpr std::array<Command, 16> kCommands{{
    {"open_sorfile", open_sorfile},
    {"close_sorfile", close_sorfile},
    {"get_sorfile", get_sorfile},
    {"get_summary", get_summary},
    {"load_annotations", load_annotations},
    {"save_annotations", save_annotations},
    {"load_settings", load_settings},
    {"save_settings", save_settings},
    {"save_png", save_png},
    {"reveal_in_finder", reveal_in_finder},
    {"analyse_bidirectional", analyse_bidirectional},
    {"get_trace_table", get_trace_table},
    {"begin_export", begin_export},
    {"append_export", append_export},
    {"finish_export", finish_export},
    {"abort_export", abort_export},
}};

}  // namespace

Result<std::string> run_command(OpenedTraces& traces, std::string_view name, const json& args,
                                std::span<const DuplicateMember> duplicates) {
  // Names are compared exactly, case included. The first match runs, and a name with no match
  // falls through to "not found".
  for (const Command& command : kCommands) {
    if (command.name != name) continue;
    // The reply lives outside the lambda so it outlasts run_catching. It is read only when no
    // failure came back, by which point emplace has run.
    std::optional<Result<std::string>> reply;
    // Anything thrown while taking arguments or running the handler becomes "command <name>
    // failed: <what>" instead of escaping the call.
    if (auto failure = run_catching([&] { reply.emplace(command.run(traces, Arguments(name, args, duplicates))); })) {
      return Error("command " + std::string(name) + " failed: " + *failure);
    }
    return std::move(*reply);
  }
  return Error("command " + std::string(name) + " not found");
}

Result<std::string> run_command(OpenedTraces& traces, const CommandRequest& request) {
  // Forwards the request's parts, which are read by reference, so the request must outlive the
  // call.
  return run_command(traces, request.name, request.args, request.duplicates);
}

}  // namespace traceloom::core
