// The one door between the page and the native side: seven named commands,
// each taking a JSON object of named arguments.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "sor/result.h"
#include "src/trace_store.h"

namespace traceloom {

// Runs the command `name` with `args` to completion. Success is the reply
// value as JSON text (object keys in ascending byte order, shortest
// round-trip doubles, non-finite doubles and "no value" as null). Failure is
// an Error whose message() is exactly the text the page shows: "command
// <name> not found", "invalid args `<key>` for command `<name>`: <reason>",
// or the operation's own error text. Arguments that are not an object count
// as an empty object; keys a command does not take are ignored.
Result<std::string> run_command(AppState& state, std::string_view name,
                                const nlohmann::json& args);

}  // namespace traceloom
