// The one door between the page and the native side: sixteen named
// commands, each taking a JSON object of named arguments.
//
// close_sorfile {`path`} forgets a trace open_sorfile opened (see
// OpenedTraces::close_sorfile) and answers null, also for a path not open;
// get_sorfile, get_summary and the data fetches then fail for it as for a
// path never opened.
// load_settings {} answers the user's saved settings object, or null when
// none was saved (or the run keeps none); a file that cannot be read or is not
// a JSON object fails the call (settings_file.h) and stays as it is.
// save_settings {`settings`: an object} replaces the file atomically and
// answers null; the page owns the object's members.
//
// The two judging commands, analyse_bidirectional and get_trace_table, take
// the same judging arguments, each left out for its default:
//   `max_non_reflective_loss_db` (0.30), `max_reflective_loss_db` (0.75),
//   `max_reflectance_db` (-35): numbers;
//   `max_link_loss_db`, `max_attenuation_db_per_km`: numbers of at least 0, or
//   null; absent or null is off;
//   `limits_name`: a string, the limit set's name, echoed as `limits_name`;
//   `launch_cord_m`, `receive_cord_m`: numbers of at least 0 (0, no cord).
// A wrong value fails the call naming the argument ("invalid args
// `launch_cord_m` for command `get_trace_table`: not a cord length in metres
// (a number of at least 0): -5"). Every verdict in a reply is the one judge's
// (verdict.h): the link between the cords, its events judged against the
// event limits, its loss and attenuation against the link limits. The page
// shows these verdicts and decides none itself.
//
// The judged link, as both replies carry it (verdict_text.h):
//   `link_start_m`, `link_end_m`, `link_length_m`, `link_loss_db`,
//   `link_attenuation_db_per_km`: the link between the cords (null when the
//   cords leave none);
//   `link_start_event`, `link_end_event`: 1-based numbers of the events that
//   bound it, null for a bound between events (a cord whose connector was
//   not found);
//   `fibre_end_event`: the 1-based number of the fibre end event;
//   `verdict`: "pass" or "fail", null when nothing could be judged;
//   `reasons`: [{`event` (1-based, null for a link limit), `distance_m` (null
//   for a link limit), `what` ("splice loss", "connector loss",
//   "reflectance", "link loss", "attenuation"), `value`, `limit`, `text`
//   ("Event 7 at 37,718.79 m: splice loss 0.222 dB > 0.20 dB")}];
//   `warnings`: texts ("No connector found at the end of the launch cord: the
//   link starts at 1,000.00 m", a loss not measured counted as 0, why nothing
//   was judged).
// Events are numbered in the record's order for a trace, in the rows' order
// for a pair. Events between the link's bounds are in the link (the fibre
// end too, when it bounds it); the others (the cords, a ghost past the fibre
// end) are never judged, nor is the fibre end.
//
// analyse_bidirectional lines up two opened traces of one fibre shot from
// both ends (see bidirectional.h). Arguments: `path_a` and `path_b` (strings,
// both opened by open_sorfile), the judging arguments, and `tolerance_m` (a
// number, left out for the larger of 10 m and 0.5 % of A's fibre length).
// Reply: bidirectional_json of the result: `events`, each with `event_a` and
// `event_b` (key event numbers in each record), `in_link`, its own `verdict`
// and `reasons`, and `pass` (its verdict is not a fail); `link`, with the
// judged link on the rows (cords on A's axis: the launch cord at A's end),
// `fibre_end_event_a` and `fibre_end_event_b` (in each record) and `pass`
// (the verdict is not a fail); `tolerance_m`; `limits_name`. Errors: "Unable
// to retrieve SOR data for path" for a path not opened, or the texts of
// analyse_bidirectional.
//
// get_trace_table answers the traces table's lines (see trace_lines.h).
// Arguments: `paths` (a sequence of strings, every open path in the order
// listed), the judging arguments, and, each left out for its default, the
// numbers `loss_threshold_db` (0.05), `reflectance_threshold_db` (-65) and
// `tolerance_m` (as analyse_bidirectional takes it), `paired` (a sequence of
// {`a`, `b`}: paths the user paired, A first) and `unpaired` (a sequence of
// paths the user split, single until paired by hand). Reply: a sequence of
// lines in the order listed, a pair where its A is listed and no line of its
// own for B (trace_lines_text.h):
//   {`kind`: "trace", and every member of the row (trace_table_row_json): its
//   figures, the judged link, `limits_name`, and `pass` (the verdict as true
//   or false, null when nothing was judged)}, a failed row too: a path not
//   opened gives one whose `error` is "Unable to retrieve SOR data for path";
//   {`kind`: "pair", `paths`: [A, B], `by_hand`, `a` and `b` (each the row),
//   `analysis` (analyse_bidirectional's reply for A and B, or null when it
//   failed) and `analysis_error` (its error text, or null)}.
// Pairs are made by pair_traces from each row's figures (a failed row never
// pairs automatically). Both commands keep their analyses beside the opened
// traces (analysis_cache.h), so a pair is analysed once for its inputs until
// either trace is opened again or closed, and kept as its reply's text, so a
// table asked again writes only its rows. get_trace_table only reads what is
// open when it runs, so the window runs it beside the other commands, out of
// their turn (src/shell/bridge.h), where every other command runs in the
// order sent.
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
