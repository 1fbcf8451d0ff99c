// The one door between the page and the native side: fourteen named
// commands, each taking a JSON object of named arguments.
//
// close_sorfile {`path`} forgets a trace open_sorfile opened (see
// OpenedTraces::close_sorfile) and answers null, also for a path not open;
// get_sorfile, get_summary and the data fetches then fail for it as for a
// path never opened.
//
// analyse_bidirectional lines up two opened traces of one fibre shot from
// both ends (see bidirectional.h). Arguments: `path_a` and `path_b` (strings,
// both opened by open_sorfile), and, each left out for its default, the
// numbers `tolerance_m` (the larger of 10 m and 0.5 % of A's fibre length),
// `max_non_reflective_loss_db` (0.30), `max_reflective_loss_db` (0.75) and
// `max_reflectance_db` (-35). Reply: bidirectional_json of the result. Errors:
// "Unable to retrieve SOR data for path" for a path not opened, or the texts
// of analyse_bidirectional.
//
// get_trace_table answers the traces table (see trace_table.h). Arguments:
// `paths` (a sequence of strings), and, each left out for its default, the
// numbers `max_non_reflective_loss_db` (0.30), `max_reflective_loss_db`
// (0.75), `max_reflectance_db` (-35), `loss_threshold_db` (0.05) and
// `reflectance_threshold_db` (-65). Reply: one row per path, in the order
// given (trace_table_row_json); a path not opened gives a row whose `error` is
// "Unable to retrieve SOR data for path".
//
// The streamed exports (see export_streams.h): begin_export {`path`} answers
// a token; append_export {`token`, `dataB64`}, finish_export {`token`} and
// abort_export {`token`} answer null. Errors: "Too many exports in progress: …"
// (begin_export while 64 are open), "Failed to create file: …",
// "Invalid base64: …", "Failed to write file: …", "No export in progress: "
// and the token; abort_export never fails for a token not in progress.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "src/core/command_request.h"
#include "src/core/opened_traces.h"
#include "support/result.h"
#include "support/strict_json.h"

namespace traceloom::core {

// Runs the command `name` with `args` to completion. Success is the reply
// value as JSON text (object keys in ascending byte order, shortest
// round-trip doubles, non-finite doubles and "no value" as null). Failure is
// an Error whose message() is exactly the text the page shows: "command
// <name> not found", "invalid args `<key>` for command `<name>`: <reason>",
// or the operation's own error text; a command that runs out of memory or
// meets any other unexpected failure fails with "command <name> failed:
// <what>" (e.g. "out of memory") instead of ending the process. Arguments that are not an object count
// as an empty object; keys a command does not take are ignored.
//
// `duplicates` are the members given twice in the arguments object or inside
// its values, placed from the arguments object, as the strict reader noted
// them (the value then holds only the first). Taking an argument that is
// given twice, or whose value holds a member given twice, fails the call as
// an argument error: "duplicate field `<member>`".
Result<std::string> run_command(OpenedTraces& traces, std::string_view name,
                                const nlohmann::json& args,
                                std::span<const DuplicateMember> duplicates = {});

// Runs a request as read by read_command_request.
Result<std::string> run_command(OpenedTraces& traces, const CommandRequest& request);

}  // namespace traceloom::core
