/*
 * Checks read_command_request, which splits a JSON request text into a command name, its argument
 * object and a list of members given twice inside the arguments, refusing bad texts with one of
 * four transport-supplied messages plus a detail. One test hands a parsed request on to
 * run_command, showing that missing arguments are left for the command to report.
 */
#include "src/core/command_request.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

#include "src/core/commands.h"

namespace traceloom::core {
namespace {

using json = nlohmann::json;

// A transport's texts, one word each, so that each row shows which fault it met.
constexpr RequestFaultTexts kFaults{"not-json", "not-an-object", "name-not-text", "args-not-an-object"};

TEST(CommandRequest, ReadsTheNameAndTheArgumentsAsGiven) {
  // The top-level id is not read, and unknown keys inside args pass through unchanged.
  auto request = read_command_request(R"({"cmd": "open_sorfile", "args": {"path": "/t/a.sor", "extra": [1]}, "id": 7})",
                                      kFaults);
  ASSERT_TRUE(request) << request.error().message();
  EXPECT_EQ(request->name, "open_sorfile");
  EXPECT_EQ(request->args, json({{"path", "/t/a.sor"}, {"extra", {1}}}));
  EXPECT_TRUE(request->duplicates.empty());
}

// A call without arguments: the command, not the reader, says what is missing,
// in the same words as for a call that leaves its one argument out.
TEST(CommandRequest, MissingOrNullArgsAreACallWithoutArguments) {
  // Missing, null and empty args all read as an empty object.
  for (const char* text : {R"({"cmd": "get_sorfile"})", R"({"cmd": "get_sorfile", "args": null})",
                           R"({"cmd": "get_sorfile", "args": {}})"}) {
    SCOPED_TRACE(text);
    auto request = read_command_request(text, kFaults);
    ASSERT_TRUE(request) << request.error().message();
    EXPECT_EQ(request->args, json::object());
    std::ostringstream log;
    // A fresh set of opened traces logging to a string, so nothing is open when the command runs.
    OpenedTraces traces(log);
    auto reply = run_command(traces, *request);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().message(),
              "invalid args `path` for command `get_sorfile`: command get_sorfile missing required key path");
  }
}

TEST(CommandRequest, NotesTheMembersGivenTwiceInsideArgsForTheCommand) {
  auto request = read_command_request(
      R"({"cmd": "save_annotations", "args": {"path": "a", "path": "b", "annotations": {"cursors": [], "cursors": []}}})",
      kFaults);
  ASSERT_TRUE(request) << request.error().message();
  // Each duplicate is recorded by the JSON pointer of the object holding it (empty for args
  // itself) and the member's name.
  const std::vector<DuplicateMember> expected = {{json::json_pointer(""), "path"},
                                                 {json::json_pointer("/annotations"), "cursors"}};
  EXPECT_EQ(request->duplicates, expected);
  EXPECT_EQ(request->args["path"], "a") << "the first value is kept";
}

struct RefusedRequest {
  const char* name;
  const char* text;
  const char* message;
  const char* detail;
};

// Test names and failure output show the case by name.
void PrintTo(const RefusedRequest& c, std::ostream* out) { *out << c.name; }

// Duplicates of cmd or args at the top level are refused as not JSON, unlike those inside args.
// Parse faults carry the parser's message as detail, here column 14, just past the closing brace;
// shape faults carry an empty detail. Only missing or null args is accepted, so a list, text or
// false is refused.
const RefusedRequest kRefused[] = {
    {"NameTwice", R"({"cmd": "a", "cmd": "b", "args": {}})", "not-json", "duplicate member \"cmd\""},
    {"ArgsTwice", R"({"cmd": "a", "args": {}, "args": {}})", "not-json", "duplicate member \"args\""},
    {"TextAfterTheObject", R"({"cmd": "a"} {})", "not-json",
     "parse error at line 1, column 14: syntax error while parsing value - unexpected '{'; expected end of input"},
    {"List", R"([{"cmd": "a"}])", "not-an-object", ""},
    {"NoName", R"({"args": {}})", "name-not-text", ""},
    {"NameNumber", R"({"cmd": 5, "args": {}})", "name-not-text", ""},
    {"NameNull", R"({"cmd": null})", "name-not-text", ""},
    {"ArgsList", R"({"cmd": "get_sorfile", "args": ["/t/a.sor"]})", "args-not-an-object", ""},
    {"ArgsText", R"({"cmd": "get_sorfile", "args": "/t/a.sor"})", "args-not-an-object", ""},
    {"ArgsFalse", R"({"cmd": "get_sorfile", "args": false})", "args-not-an-object", ""},
};

class CommandRequestRefused : public ::testing::TestWithParam<RefusedRequest> {};

TEST_P(CommandRequestRefused, WithTheTransportsText) {
  auto request = read_command_request(GetParam().text, kFaults);
  ASSERT_FALSE(request);
  EXPECT_EQ(request.error().message(), GetParam().message);
  EXPECT_EQ(request.error().detail(), GetParam().detail);
}

INSTANTIATE_TEST_SUITE_P(Table, CommandRequestRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace traceloom::core
