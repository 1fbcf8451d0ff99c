/*
 * Checks the bridge's message readers and writers. It covers which URIs count as the app's own
 * page and how command, dialog, handoff and automation requests are read or refused with exact
 * messages. It also covers how dialog, folder and handoff replies are written as JSON. Refusal
 * tables run as parameterized suites, one named test per row. Several replies are checked to put
 * U+FFFD in place of bytes that are not valid UTF-8, so the page gets valid text.
 */
#include "src/shell/bridge_messages.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>

namespace traceloom::shell {
namespace {

using nlohmann::json;

TEST(AppPageUri, OnlyTheAppsOwnPage) {
  // Each case pairs a URI with whether it is the app's page: scheme and host must be exactly
  // traceloom and localhost, with no port and with a path after the host; a host that only starts
  // with localhost is refused.
  const std::pair<std::string_view, bool> cases[] = {
      {"traceloom://localhost/", true},
      {"traceloom://localhost/home?x=1#y", true},
      {"traceloom://localhost", false},
      {"traceloom://localhost.evil/", false},
      {"traceloom://localhost:8080/", false},
      {"traceloom://other/", false},
      {"https://localhost/", false},
      {"file:///tmp/page.html", false},
      {"about:blank", false},
      {"", false},
  };
  for (const auto& [uri, ok] : cases) {
    // SCOPED_TRACE adds the URI to any failure, so a failing row in the loop names its case.
    SCOPED_TRACE(uri);
    EXPECT_EQ(is_app_page_uri(uri), ok);
  }
}

// The bridge reads command requests with the core's one reader and its own texts.
Result<core::CommandRequest> read_command_request(std::string_view text) {
  return core::read_command_request(text, kCommandRequestFaults);
}

TEST(CommandRequest, ReadsNameAndArgs) {
  // Members of args that a command may not use, such as extra, are kept exactly as given.
  auto request = read_command_request(R"({"cmd": "open_sorfile", "args": {"path": "/t/a.sor", "extra": 1}})");
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->name, "open_sorfile");
  EXPECT_EQ(request->args, json({{"path", "/t/a.sor"}, {"extra", 1}}));
}

TEST(CommandRequest, MissingOrNullArgsAreAnEmptyObject) {
  // A missing args and an args of null both read as an empty object, so a command can look members
  // up without first checking for null.
  for (const char* text : {R"({"cmd": "get_sorfile"})", R"({"cmd": "get_sorfile", "args": null})"}) {
    SCOPED_TRACE(text);
    auto request = read_command_request(text);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->args, json::object());
  }
}

TEST(CommandRequest, CarriesTheMembersGivenTwiceInArgsToTheCommand) {
  // Each duplicate is named by the JSON pointer of the object that holds it and the repeated
  // member: the empty pointer is args itself, and /annotations/markers/0 is the first marker.
  const std::vector<DuplicateMember> duplicates = {{json::json_pointer(""), "path"},
                                                   {json::json_pointer("/annotations/markers/0"), "tag"}};
  auto request = read_command_request(
      R"({"cmd": "save_annotations", "args": {"path": "/t/a.sor", "path": "/t/a.sor",)"
      R"( "annotations": {"markers": [{"tag": "a", "tag": "b"}]}}})");
  // Repeated members do not refuse the request; it reads, and the repeats travel with it.
  ASSERT_TRUE(request.has_value()) << request.error().message();
  EXPECT_EQ(request->duplicates, duplicates);
}

// One row of a refusal table: the name used for the test, the text that is read, and the exact
// error message expected.
struct RefusedCase {
  const char* name;
  const char* text;
  const char* message;
};

// Test names and failure output show the case by name.
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

// Bare open_sorfile is not JSON at all; a missing cmd and a numeric cmd get the same message.
const RefusedCase kRefusedCommands[] = {
    {"NotJson", "open_sorfile", "malformed command request: not JSON"},
    {"NotAnObject", R"(["open_sorfile"])", "malformed command request: not a JSON object"},
    {"NoName", R"({"args": {}})", "malformed command request: cmd must be a string"},
    {"NameNotText", R"({"cmd": 7})", "malformed command request: cmd must be a string"},
    {"ArgsNotObject", R"({"cmd": "get_sorfile", "args": ["/t/a.sor"]})",
     "malformed command request: args must be an object"},
};

class CommandRequestRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(CommandRequestRefused, WithItsReason) {
  auto request = read_command_request(GetParam().text);
  ASSERT_FALSE(request.has_value());
  EXPECT_EQ(request.error().message(), GetParam().message);
}

// The name generator gives each instantiated test its row's name, such as NotJson, in place of a
// numeric index.
INSTANTIATE_TEST_SUITE_P(Table, CommandRequestRefused, testing::ValuesIn(kRefusedCommands),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DialogRequest, ReadsTheOpenDialog) {
  // An open dialog keeps multiple and its filters as given, each filter with a display name and
  // extensions written without a dot.
  auto request = read_dialog_request(
      R"({"kind": "open", "multiple": true, "filters": [{"name": "Bellcore OTDR SOR File", "extensions": ["sor"]}]})");
  ASSERT_TRUE(request.has_value()) << request.error().message();
  EXPECT_EQ(request->kind, DialogKind::open);
  EXPECT_TRUE(request->multiple);
  ASSERT_EQ(request->filters.size(), 1u);
  EXPECT_EQ(request->filters[0].name, "Bellcore OTDR SOR File");
  EXPECT_EQ(request->filters[0].extensions, std::vector<std::string>{"sor"});
}

TEST(DialogRequest, ReadsTheSaveDialog) {
  auto request = read_dialog_request(
      R"({"kind": "save", "multiple": true, "defaultPath": "Span7-report.png", "filters": [{"name": "PNG Image", "extensions": ["png"]}]})");
  ASSERT_TRUE(request.has_value()) << request.error().message();
  EXPECT_EQ(request->kind, DialogKind::save);
  EXPECT_FALSE(request->multiple) << "a save dialog names one file";
  EXPECT_EQ(request->default_path, "Span7-report.png");
}

TEST(DialogRequest, ReadsTheFolderDialog) {
  // Only kind is required: a folder dialog with nothing else reads, with multiple false.
  auto request = read_dialog_request(R"({"kind": "folder"})");
  ASSERT_TRUE(request.has_value()) << request.error().message();
  EXPECT_EQ(request->kind, DialogKind::folder);
  EXPECT_FALSE(request->multiple);
}

// Kind must be one of the three words; filter extensions must be a non-empty list of letters and
// digits, so a pattern character such as * and an empty list are refused with the same message.
const RefusedCase kRefusedDialogs[] = {
    {"UnknownKind", R"({"kind": "print"})",
     "malformed dialog request: kind must be \"open\", \"save\" or \"folder\""},
    {"NoKind", R"({"multiple": true})", "malformed dialog request: kind must be a string"},
    {"MultipleNotFlag", R"({"kind": "open", "multiple": "yes"})",
     "malformed dialog request: multiple must be true or false"},
    {"DefaultPathNotText", R"({"kind": "save", "defaultPath": 3})",
     "malformed dialog request: defaultPath must be a string"},
    {"FiltersNotList", R"({"kind": "open", "filters": {"name": "x"}})", "malformed dialog request: filters must be a list"},
    {"FilterWithoutName", R"({"kind": "open", "filters": [{"extensions": ["sor"]}]})",
     "malformed dialog request: name must be a string"},
    {"GlobInExtension", R"({"kind": "open", "filters": [{"name": "All", "extensions": ["*"]}]})",
     "malformed dialog request: filter extensions must be a list of letters and digits"},
    {"NoExtensions", R"({"kind": "open", "filters": [{"name": "None", "extensions": []}]})",
     "malformed dialog request: filter extensions must be a list of letters and digits"},
};

class DialogRequestRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(DialogRequestRefused, WithItsReason) {
  auto request = read_dialog_request(GetParam().text);
  ASSERT_FALSE(request.has_value());
  EXPECT_EQ(request.error().message(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Table, DialogRequestRefused, testing::ValuesIn(kRefusedDialogs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DialogFilter, MatchesTheExtensionInAnyCase) {
  // Each letter becomes a bracket of its lower and upper case while digits stay as they are, so a
  // filter for sor also matches a.SOR.
  EXPECT_EQ(case_insensitive_glob("sor"), "*.[sS][oO][rR]");
  EXPECT_EQ(case_insensitive_glob("mp4"), "*.[mM][pP]4");
}

TEST(DialogReply, ByKindAndChoice) {
  // Fields in order: kind, multiple, default path, filters.
  DialogRequest open_several{DialogKind::open, true, "", {}};
  DialogRequest save{DialogKind::save, false, "a.png", {}};
  // No choice gives null for either kind; an open dialog answers a list and a save dialog a single
  // string, with quotes escaped as JSON requires.
  EXPECT_EQ(dialog_reply(open_several, {}), "null");
  EXPECT_EQ(dialog_reply(open_several, {"/t/a.sor"}), R"(["/t/a.sor"])");
  EXPECT_EQ(dialog_reply(open_several, {"/t/b.sor", "/t/a \"q\".sor"}), R"(["/t/b.sor","/t/a \"q\".sor"])");
  EXPECT_EQ(dialog_reply(save, {}), "null");
  EXPECT_EQ(dialog_reply(save, {"/t/a.png"}), R"("/t/a.png")");
  // A Latin-1 folder name ("café") crosses as text with U+FFFD in its place.
  EXPECT_EQ(dialog_reply(open_several, {"/t/caf\xE9/a.sor", "/t/b.sor"}), "[\"/t/caf\xEF\xBF\xBD/a.sor\",\"/t/b.sor\"]");
  // A save reply puts U+FFFD in place of the invalid byte the same way.
  EXPECT_EQ(dialog_reply(save, {"/t/caf\xE9.png"}), "\"/t/caf\xEF\xBF\xBD.png\"");
}

TEST(FolderDialogReply, TheFolderAndItsTraces) {
  // The reply is an object holding the folder and the trace paths in the order given, extension
  // case kept as in b.SOR; an empty folder gives an empty list rather than null.
  EXPECT_EQ(folder_dialog_reply("/t/field", {"/t/field/a.sor", "/t/field/sub/b.SOR"}),
            R"({"folder":"/t/field","paths":["/t/field/a.sor","/t/field/sub/b.SOR"]})");
  EXPECT_EQ(folder_dialog_reply("/t/empty", {}), R"({"folder":"/t/empty","paths":[]})");
  EXPECT_EQ(folder_dialog_reply("/t/caf\xE9", {"/t/caf\xE9/a.sor"}),
            "{\"folder\":\"/t/caf\xEF\xBF\xBD\",\"paths\":[\"/t/caf\xEF\xBF\xBD/a.sor\"]}");
}

TEST(HandoffRequest, OnlyNextIsAsked) {
  // A handoff request must be an object whose op is the string next; any other op string is
  // refused with the op named in the message.
  EXPECT_TRUE(read_handoff_request(R"({"op": "next"})").has_value());
  const std::pair<const char*, const char*> refused[] = {
      {"next", "malformed handoff request: not JSON"},
      {R"(["next"])", "malformed handoff request: not a JSON object"},
      {R"({"op": 1})", "malformed handoff request: op must be a string"},
      {R"({"op": "all"})", "malformed handoff request: unknown op all"},
  };
  for (const auto& [text, message] : refused) {
    SCOPED_TRACE(text);
    auto request = read_handoff_request(text);
    ASSERT_FALSE(request.has_value());
    EXPECT_EQ(request.error().message(), message);
  }
}

TEST(HandoffMessage, FilesAndDrag) {
  // Files are sent with kind files and their paths, escaped and with U+FFFD for invalid bytes;
  // drag news is sent with kind drag and the over flag.
  EXPECT_EQ(handoff_files_message({"/t/a.sor", "/t/a \"q\".sor"}),
            R"({"kind":"files","paths":["/t/a.sor","/t/a \"q\".sor"]})");
  EXPECT_EQ(handoff_files_message({"/t/caf\xE9.sor"}), "{\"kind\":\"files\",\"paths\":[\"/t/caf\xEF\xBF\xBD.sor\"]}");
  EXPECT_EQ(handoff_drag_message(true), R"({"kind":"drag","over":true})");
  EXPECT_EQ(handoff_drag_message(false), R"({"kind":"drag","over":false})");
}

TEST(AutomationRequest, AnswerNextDialog) {
  // Each result is kept as its JSON value: a list of paths for open, and a string or null for save
  // and folder.
  const std::pair<const char*, json> cases[] = {
      {R"({"op": "answerNextDialog", "kind": "open", "result": ["/t/a.sor", "/t/b.sor"]})",
       json::array({"/t/a.sor", "/t/b.sor"})},
      {R"({"op": "answerNextDialog", "kind": "save", "result": "/t/out.png"})", json("/t/out.png")},
      {R"({"op": "answerNextDialog", "kind": "save", "result": null})", json(nullptr)},
      {R"({"op": "answerNextDialog", "kind": "folder", "result": "/t/field"})", json("/t/field")},
      {R"({"op": "answerNextDialog", "kind": "folder", "result": null})", json(nullptr)},
  };
  for (const auto& [text, result] : cases) {
    SCOPED_TRACE(text);
    auto request = read_automation_request(text);
    ASSERT_TRUE(request.has_value()) << request.error().message();
    // The request is a variant; get_if yields null unless it holds AnswerNextDialog, and the test
    // fails before reading result.
    auto* answer = std::get_if<AnswerNextDialog>(&*request);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->result, result);
  }
}

TEST(AutomationRequest, PrintToPdf) {
  auto request = read_automation_request(R"({"op": "printToPdf", "path": "/tmp/page.pdf"})");
  ASSERT_TRUE(request.has_value());
  ASSERT_TRUE(std::holds_alternative<PrintToPdf>(*request));
  EXPECT_EQ(std::get<PrintToPdf>(*request).path, "/tmp/page.pdf");
}

TEST(AutomationRequest, SimulateDrop) {
  auto request = read_automation_request(R"({"op": "simulateDrop", "paths": ["/t/a.sor", "/t/field"]})");
  ASSERT_TRUE(request.has_value()) << request.error().message();
  ASSERT_TRUE(std::holds_alternative<SimulateDrop>(*request));
  EXPECT_EQ(std::get<SimulateDrop>(*request).paths, (std::vector<std::string>{"/t/a.sor", "/t/field"}));
}

// Unknown ops are refused by name; answerNextDialog's result must fit its kind, so a folder cannot
// be answered with a list; printToPdf and simulateDrop accept only absolute paths.
const RefusedCase kRefusedAutomation[] = {
    {"UnknownOp", R"({"op": "shell", "path": "/bin/sh"})", "malformed automation request: unknown op shell"},
    {"ResultMissing", R"({"op": "answerNextDialog", "kind": "open"})",
     "malformed automation request: result must be null, a path or a list of paths"},
    {"ResultListOfNumbers", R"({"op": "answerNextDialog", "kind": "open", "result": [1]})",
     "malformed automation request: result must be null, a path or a list of paths"},
    {"RelativePdfPath", R"({"op": "printToPdf", "path": "page.pdf"})",
     "malformed automation request: path must be absolute"},
    {"FolderAnsweredWithList", R"({"op": "answerNextDialog", "kind": "folder", "result": ["/t/a", "/t/b"]})",
     "malformed automation request: result must be null or a folder"},
    {"DropWithoutPaths", R"({"op": "simulateDrop"})", "malformed automation request: paths must be a list of absolute paths"},
    {"DropOfRelativePath", R"({"op": "simulateDrop", "paths": ["/t/a.sor", "b.sor"]})",
     "malformed automation request: paths must be a list of absolute paths"},
};

class AutomationRequestRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(AutomationRequestRefused, WithItsReason) {
  auto request = read_automation_request(GetParam().text);
  ASSERT_FALSE(request.has_value());
  EXPECT_EQ(request.error().message(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Table, AutomationRequestRefused, testing::ValuesIn(kRefusedAutomation),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace traceloom::shell
