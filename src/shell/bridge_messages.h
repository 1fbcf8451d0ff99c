// The messages the page posts to the shell, read from their JSON text, and
// the check that a message comes from the app's own page. No GTK here.
//
//   command:    {"cmd": "open_sorfile", "args": {"path": "..."}}
//   dialog:     {"kind": "open", "multiple": true, "filters": [{"name": "...", "extensions": ["sor"]}]}
//               {"kind": "save", "defaultPath": "Span7-report.png", "filters": [...]}
//               {"kind": "folder"}
//   print:      {} (shows the print dialog)
//   handoff:    {"op": "next"}
//   automation: {"op": "answerNextDialog", "kind": "open", "result": null | "<path>" | ["<path>", ...]}
//               {"op": "answerNextDialog", "kind": "folder", "result": null | "<folder>"}
//               {"op": "printToPdf", "path": "/abs/file.pdf"}
//               {"op": "simulateDrop", "paths": ["/abs/file.sor", "/abs/folder", ...]}
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "src/core/command_request.h"
#include "support/result.h"

namespace traceloom::shell {

// The scheme, host and root of the app's page.
inline constexpr std::string_view kPageUri = "traceloom://localhost/";

// True for the app's own page and its routes; false for anything else,
// including look-alikes such as "traceloom://localhost.evil/".
[[nodiscard]] bool is_app_page_uri(std::string_view uri);

// How the bridge words a command request it refuses; the request itself is
// read by core::read_command_request.
inline constexpr core::RequestFaultTexts kCommandRequestFaults{
    "malformed command request: not JSON",
    "malformed command request: not a JSON object",
    "malformed command request: cmd must be a string",
    "malformed command request: args must be an object",
};

enum class DialogKind { open, save, folder };

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot: "sor"
};

struct DialogRequest {
  DialogKind kind = DialogKind::open;
  bool multiple = false;        // open only
  std::string default_path;     // save only: a file name, or a path whose folder is shown
  std::vector<FileFilter> filters;
};

[[nodiscard]] Result<DialogRequest> read_dialog_request(std::string_view text);

// A glob that matches the extension in any letter case: "sor" -> "*.[sS][oO][rR]".
[[nodiscard]] std::string case_insensitive_glob(std::string_view extension);

// What a dialog answers, as JSON text: null when cancelled, the path, or
// (open with several files allowed) the list of paths. Bytes of a path that
// are not UTF-8 are given as U+FFFD.
[[nodiscard]] std::string dialog_reply(const DialogRequest& request, const std::vector<std::string>& paths);

// What the folder dialog answers, as JSON text: the chosen folder and the
// trace files inside it, {"folder": "...", "paths": [...]}. Bytes of a path
// that are not UTF-8 are given as U+FFFD.
[[nodiscard]] std::string folder_dialog_reply(const std::string& folder, const std::vector<std::string>& paths);

// The page asks the handoff channel for the next news; nothing else is asked.
[[nodiscard]] Result<void> read_handoff_request(std::string_view text);

// The news the handoff channel gives, as JSON text: files handed in from
// outside, {"kind": "files", "paths": [...]} (paths not UTF-8 as in the
// dialogs' replies), and a drag over the window, {"kind": "drag", "over": true}.
[[nodiscard]] std::string handoff_files_message(const std::vector<std::string>& paths);
[[nodiscard]] std::string handoff_drag_message(bool over);

struct AnswerNextDialog {
  DialogKind kind;
  nlohmann::json result;  // null, a path string, or (open only) an array of path strings
};

struct PrintToPdf {
  std::string path;  // absolute
};

// Files and folders dropped onto the window, as a drop from the file manager
// delivers them once read from the drag.
struct SimulateDrop {
  std::vector<std::string> paths;  // absolute
};

using AutomationRequest = std::variant<AnswerNextDialog, PrintToPdf, SimulateDrop>;

[[nodiscard]] Result<AutomationRequest> read_automation_request(std::string_view text);

}  // namespace traceloom::shell
