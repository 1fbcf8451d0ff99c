#include "src/shell/bridge_messages.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>

namespace traceloom::shell {
namespace {

using nlohmann::json;

TEST(AppPageUri, OnlyTheAppsOwnPage) {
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
    SCOPED_TRACE(uri);
    EXPECT_EQ(is_app_page_uri(uri), ok);
  }
}

// The bridge reads command requests with the core's one reader and its own texts.
Result<core::CommandRequest> read_command_request(std::string_view text) {
  return core::read_command_request(text, kCommandRequestFaults);
}

TEST(CommandRequest, ReadsNameAndArgs) {
  auto request = read_command_request(R"({"cmd": "open_sorfile", "args": {"path": "/t/a.sor", "extra": 1}})");
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->name, "open_sorfile");
  EXPECT_EQ(request->args, json({{"path", "/t/a.sor"}, {"extra", 1}}));
}

TEST(CommandRequest, MissingOrNullArgsAreAnEmptyObject) {
  for (const char* text : {R"({"cmd": "get_sorfile"})", R"({"cmd": "get_sorfile", "args": null})"}) {
    SCOPED_TRACE(text);
    auto request = read_command_request(text);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->args, json::object());
  }
}

TEST(CommandRequest, CarriesTheMembersGivenTwiceInArgsToTheCommand) {
  const std::vector<DuplicateMember> duplicates = {{json::json_pointer(""), "path"},
                                                   {json::json_pointer("/annotations/markers/0"), "tag"}};
  auto request = read_command_request(
      R"({"cmd": "save_annotations", "args": {"path": "/t/a.sor", "path": "/t/a.sor",)"
      R"( "annotations": {"markers": [{"tag": "a", "tag": "b"}]}}})");
  ASSERT_TRUE(request.has_value()) << request.error().message();
  EXPECT_EQ(request->duplicates, duplicates);
}

struct RefusedCase {
  const char* name;
  const char* text;
  const char* message;
};

// Test names and failure output show the case by name.
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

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

INSTANTIATE_TEST_SUITE_P(Table, CommandRequestRefused, testing::ValuesIn(kRefusedCommands),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DialogRequest, ReadsTheOpenDialog) {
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

const RefusedCase kRefusedDialogs[] = {
    {"UnknownKind", R"({"kind": "folder"})", "malformed dialog request: kind must be \"open\" or \"save\""},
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
  EXPECT_EQ(case_insensitive_glob("sor"), "*.[sS][oO][rR]");
  EXPECT_EQ(case_insensitive_glob("mp4"), "*.[mM][pP]4");
}

TEST(DialogReply, ByKindAndChoice) {
  DialogRequest open_several{DialogKind::open, true, "", {}};
  DialogRequest save{DialogKind::save, false, "a.png", {}};
  EXPECT_EQ(dialog_reply(open_several, {}), "null");
  EXPECT_EQ(dialog_reply(open_several, {"/t/a.sor"}), R"(["/t/a.sor"])");
  EXPECT_EQ(dialog_reply(open_several, {"/t/b.sor", "/t/a \"q\".sor"}), R"(["/t/b.sor","/t/a \"q\".sor"])");
  EXPECT_EQ(dialog_reply(save, {}), "null");
  EXPECT_EQ(dialog_reply(save, {"/t/a.png"}), R"("/t/a.png")");
  // A Latin-1 folder name ("café") crosses as text with U+FFFD in its place.
  EXPECT_EQ(dialog_reply(open_several, {"/t/caf\xE9/a.sor", "/t/b.sor"}), "[\"/t/caf\xEF\xBF\xBD/a.sor\",\"/t/b.sor\"]");
  EXPECT_EQ(dialog_reply(save, {"/t/caf\xE9.png"}), "\"/t/caf\xEF\xBF\xBD.png\"");
}

TEST(AutomationRequest, AnswerNextDialog) {
  const std::pair<const char*, json> cases[] = {
      {R"({"op": "answerNextDialog", "kind": "open", "result": ["/t/a.sor", "/t/b.sor"]})",
       json::array({"/t/a.sor", "/t/b.sor"})},
      {R"({"op": "answerNextDialog", "kind": "save", "result": "/t/out.png"})", json("/t/out.png")},
      {R"({"op": "answerNextDialog", "kind": "save", "result": null})", json(nullptr)},
  };
  for (const auto& [text, result] : cases) {
    SCOPED_TRACE(text);
    auto request = read_automation_request(text);
    ASSERT_TRUE(request.has_value()) << request.error().message();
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

const RefusedCase kRefusedAutomation[] = {
    {"UnknownOp", R"({"op": "shell", "path": "/bin/sh"})", "malformed automation request: unknown op shell"},
    {"ResultMissing", R"({"op": "answerNextDialog", "kind": "open"})",
     "malformed automation request: result must be null, a path or a list of paths"},
    {"ResultListOfNumbers", R"({"op": "answerNextDialog", "kind": "open", "result": [1]})",
     "malformed automation request: result must be null, a path or a list of paths"},
    {"RelativePdfPath", R"({"op": "printToPdf", "path": "page.pdf"})",
     "malformed automation request: path must be absolute"},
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
