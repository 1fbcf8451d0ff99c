/*
 * Turns the JSON text the page posts on the dialog, handoff and automation channels into typed
 * requests, and writes the JSON text the shell sends back for dialogs and handoff news. Each
 * reader goes through parse_object, then read_string or read_kind, and stops at the first failing
 * check. Every failure is an Error worded "malformed <what> request: <reason>". Paths going out
 * pass through with_invalid_utf8_replaced so the text stays valid JSON. No state is kept between
 * calls.
 */
#include "src/shell/bridge_messages.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "support/json_text.h"
#include "support/utf8.h"

namespace traceloom::shell {
namespace {

using nlohmann::json;

Error malformed(std::string_view what, std::string reason) {
  return Error("malformed " + std::string(what) + " request: " + std::move(reason));
}

Result<json> parse_object(std::string_view text, std::string_view what) {
  // With exceptions turned off, text that does not parse comes back as a discarded value instead
  // of throwing, so the reader returns an Error rather than unwinding.
  json document = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return malformed(what, "not JSON");
  if (!document.is_object()) return malformed(what, "not a JSON object");
  return document;
}

Result<std::string> read_string(const json& object, const char* key, std::string_view what) {
  auto member = object.find(key);
  // A missing key and a key of the wrong type give the same message: {"kind": 3} gives "malformed
  // dialog request: kind must be a string".
  if (member == object.end() || !member->is_string()) return malformed(what, std::string(key) + " must be a string");
  return member->get<std::string>();
}

Result<DialogKind> read_kind(const json& object, std::string_view what) {
  auto kind = read_string(object, "kind", what);
  if (!kind) return std::move(kind).error();
  if (*kind == "open") return DialogKind::open;
  if (*kind == "save") return DialogKind::save;
  if (*kind == "folder") return DialogKind::folder;
  // The match is exact and case-sensitive, so "Open" is refused.
  return malformed(what, "kind must be \"open\", \"save\" or \"folder\"");
}

bool is_plain_extension(const json& extension) {
  if (!extension.is_string()) return false;
  const auto& text = extension.get_ref<const std::string&>();
  // Each byte is cast to unsigned char before isalnum, since passing a negative char is undefined.
  // An empty extension, or one such as "s.or" or ".sor", fails.
  return !text.empty() && std::ranges::all_of(text, [](unsigned char c) { return std::isalnum(c) != 0; });
}

Result<std::vector<FileFilter>> read_filters(const json& request) {
  std::vector<FileFilter> filters;
  auto member = request.find("filters");
  // An absent or null filters member gives an empty list rather than a failure.
  if (member == request.end() || member->is_null()) return filters;
  if (!member->is_array()) return malformed("dialog", "filters must be a list");
  for (const json& filter : *member) {
    if (!filter.is_object()) return malformed("dialog", "each filter must be an object");
    auto name = read_string(filter, "name", "dialog");
    if (!name) return std::move(name).error();
    auto extensions = filter.find("extensions");
    // Each filter needs at least one extension, and all of them must pass is_plain_extension; one
    // bad filter rejects the whole request.
    if (extensions == filter.end() || !extensions->is_array() || extensions->empty() ||
        !std::ranges::all_of(*extensions, is_plain_extension)) {
      return malformed("dialog", "filter extensions must be a list of letters and digits");
    }
    filters.push_back(FileFilter{*name, extensions->get<std::vector<std::string>>()});
  }
  return filters;
}

bool is_path_list(const json& value) {
  return value.is_array() && std::ranges::all_of(value, [](const json& path) { return path.is_string(); });
}

bool is_absolute_path(const json& value) {
  // Only a leading slash is checked, so "a.sor" and "~/a.sor" are refused; nothing is normalized.
  return value.is_string() && value.get_ref<const std::string&>().starts_with('/');
}

// A name that is not UTF-8 cannot travel as JSON text: its stray bytes go as
// U+FFFD, so the page names the file while opening it fails.
json path_list(const std::vector<std::string>& paths) {
  json list = json::array();
  for (const std::string& path : paths) list.push_back(with_invalid_utf8_replaced(path));
  return list;
}

// Taken by non-const reference so that result can be moved out into the AnswerNextDialog.
Result<AutomationRequest> read_answer_next_dialog(json& request) {
  auto kind = read_kind(request, "automation");
  if (!kind) return std::move(kind).error();
  auto result = request.find("result");
  // A folder answer may only be null or one string; for open and save a list of strings also
  // passes.
  if (*kind == DialogKind::folder) {
    if (result == request.end() || !(result->is_null() || result->is_string())) {
      return malformed("automation", "result must be null or a folder");
    }
  } else if (result == request.end() || !(result->is_null() || result->is_string() || is_path_list(*result))) {
    return malformed("automation", "result must be null, a path or a list of paths");
  }
  // The checks above have already returned if result was missing, so dereferencing it here is
  // sound.
  return AutomationRequest{AnswerNextDialog{*kind, std::move(*result)}};
}

}  // namespace

bool is_app_page_uri(std::string_view uri) { return uri.starts_with(kPageUri); }

Result<DialogRequest> read_dialog_request(std::string_view text) {
  auto request = parse_object(text, "dialog");
  if (!request) return std::move(request).error();
  auto kind = read_kind(*request, "dialog");
  if (!kind) return std::move(kind).error();
  DialogRequest dialog;
  dialog.kind = *kind;
  if (auto multiple = request->find("multiple"); multiple != request->end() && !multiple->is_null()) {
    if (!multiple->is_boolean()) return malformed("dialog", "multiple must be true or false");
    // The flag is kept only for open; a true value on save or folder is accepted but stored as
    // false.
    dialog.multiple = dialog.kind == DialogKind::open && multiple->get<bool>();
  }
  if (auto path = request->find("defaultPath"); path != request->end() && !path->is_null()) {
    if (!path->is_string()) return malformed("dialog", "defaultPath must be a string");
    dialog.default_path = path->get<std::string>();
  }
  auto filters = read_filters(*request);
  if (!filters) return std::move(filters).error();
  dialog.filters = std::move(*filters);
  return dialog;
}

// Bytes are handled as unsigned char for isalpha, tolower and toupper. Only letters get a bracket
// pair, and everything else is copied as it is: "s7r" becomes "*.[sS]7[rR]".
std::string case_insensitive_glob(std::string_view extension) {
  std::string glob = "*.";
  for (unsigned char c : extension) {
    if (std::isalpha(c)) {
      glob += '[';
      glob += static_cast<char>(std::tolower(c));
      glob += static_cast<char>(std::toupper(c));
      glob += ']';
    } else {
      glob += static_cast<char>(c);
    }
  }
  return glob;
}

std::string dialog_reply(const DialogRequest& request, const std::vector<std::string>& paths) {
  // A cancelled dialog gives "null" whether or not multiple was set.
  if (paths.empty()) return "null";
  // Without multiple, only the first path is sent, and any further paths are dropped.
  if (!request.multiple) return to_json_text(with_invalid_utf8_replaced(paths.front()));
  return to_json_text(path_list(paths));
}

std::string folder_dialog_reply(const std::string& folder, const std::vector<std::string>& paths) {
  return to_json_text(json{{"folder", with_invalid_utf8_replaced(folder)}, {"paths", path_list(paths)}});
}

Result<void> read_handoff_request(std::string_view text) {
  auto request = parse_object(text, "handoff");
  if (!request) return std::move(request).error();
  auto op = read_string(*request, "op", "handoff");
  if (!op) return std::move(op).error();
  // The op must be exactly "next"; any other string is named in the message.
  if (*op != "next") return malformed("handoff", "unknown op " + *op);
  return Ok{};
}

std::string handoff_files_message(const std::vector<std::string>& paths) {
  return to_json_text(json{{"kind", "files"}, {"paths", path_list(paths)}});
}

std::string handoff_drag_message(bool over) { return to_json_text(json{{"kind", "drag"}, {"over", over}}); }

Result<AutomationRequest> read_automation_request(std::string_view text) {
  auto request = parse_object(text, "automation");
  if (!request) return std::move(request).error();
  auto op = read_string(*request, "op", "automation");
  if (!op) return std::move(op).error();
  if (*op == "answerNextDialog") return read_answer_next_dialog(*request);
  if (*op == "printToPdf") {
    auto path = read_string(*request, "path", "automation");
    if (!path) return std::move(path).error();
    // Only the leading slash is checked; the path is not resolved or tested for existence.
    if (!path->starts_with('/')) return malformed("automation", "path must be absolute");
    return AutomationRequest{PrintToPdf{std::move(*path)}};
  }
  if (*op == "simulateDrop") {
    auto paths = request->find("paths");
    // An empty list passes all_of and is accepted.
    if (paths == request->end() || !paths->is_array() || !std::ranges::all_of(*paths, is_absolute_path)) {
      return malformed("automation", "paths must be a list of absolute paths");
    }
    // The paths are kept as given; folders are expanded later, by whoever receives the drop.
    return AutomationRequest{SimulateDrop{paths->get<std::vector<std::string>>()}};
  }
  return malformed("automation", "unknown op " + *op);
}

}  // namespace traceloom::shell
