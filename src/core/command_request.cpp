/*
 * Parses the text with the strict reader, which notes members given twice under /args, then checks
 * the request's shape step by step. The first fault returns that transport's fixed text, and the
 * arguments and duplicates are moved into the result.
 */
#include "src/core/command_request.h"

#include <utility>

namespace traceloom::core {

Result<CommandRequest> read_command_request(std::string_view text, const RequestFaultTexts& texts) {
  auto read = parse_json_noting_duplicates(text, nlohmann::json::json_pointer("/args"));
  if (!read) return Error(texts.not_json, read.error().message());
  nlohmann::json& request = read->value;
  if (!request.is_object()) return Error(texts.not_an_object);
  const auto name = request.find("cmd");
  if (name == request.end() || !name->is_string()) return Error(texts.name_not_text);
  nlohmann::json args = nlohmann::json::object();
  // A null "args" falls through to the empty object, so the command sees no arguments rather than
  // a type fault.
  if (auto given = request.find("args"); given != request.end() && !given->is_null()) {
    if (!given->is_object()) return Error(texts.args_not_an_object);
    args = std::move(*given);
  }
  return CommandRequest{name->get<std::string>(), std::move(args), std::move(read->duplicates)};
}

}  // namespace traceloom::core
