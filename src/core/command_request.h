// Reading one command request, {"cmd": "<name>", "args": {...}}, from its JSON
// text: the one reader of requests for both transports, the window's bridge
// and traceloom-cli invoke.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/result.h"
#include "support/strict_json.h"

namespace traceloom::core {

struct CommandRequest {
  std::string name;
  nlohmann::json args;  // always an object
  // Members given twice in args or inside its values, placed from args: the
  // command reports them when it takes the argument concerned.
  std::vector<DuplicateMember> duplicates;
};

// A transport's fixed texts for the ways a request can be refused.
struct RequestFaultTexts {
  const char* not_json;            // the Error's detail holds the JSON reader's description
  const char* not_an_object;
  const char* name_not_text;       // "cmd" missing or not a string
  const char* args_not_an_object;  // "args" given as anything but an object or null
};

// The request in `text`, or an Error whose message is one of `texts`.
//
// A missing or null "args" is a call without arguments, read as an empty
// object: the command then fails on its first argument in the command
// channel's own words ("invalid args `path` for command `get_sorfile`:
// command get_sorfile missing required key path"), as it does for a call
// that leaves one argument out. A member given twice inside "args" is left to
// the command, which reports it as an argument error; anywhere else the text
// is not JSON.
Result<CommandRequest> read_command_request(std::string_view text, const RequestFaultTexts& texts);

}  // namespace traceloom::core
