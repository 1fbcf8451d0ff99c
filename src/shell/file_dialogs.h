// The open, save and folder dialogs the page asks for. In automation mode a
// test can queue the answer of the next dialog of each kind, which is then
// given without showing anything (WebDriver cannot click native dialogs).
#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "src/shell/bridge_messages.h"

namespace traceloom::shell {

class FileDialogs {
 public:
  // Called once with the dialog's answer as JSON text (see dialog_reply).
  using Answer = std::function<void(std::string json_text)>;
  // Called once with the chosen folder, or nothing when cancelled.
  using FolderAnswer = std::function<void(std::optional<std::string> folder)>;

  // Shows the open or save dialog for `request`, modal to `parent`, and
  // answers when the user is done. Anything but "accept" (Escape, closing it)
  // is a cancel.
  void show(GtkWindow* parent, const DialogRequest& request, Answer answer);

  // Shows the folder chooser, modal to `parent`, and answers the same way.
  void choose_folder(GtkWindow* parent, FolderAnswer answer);

  // The next open or save dialog answers `result` (JSON) unshown.
  void answer_next(DialogKind kind, std::string result_json);

  // The next folder chooser answers `folder` (nothing: cancelled) unshown.
  void answer_next_folder(std::optional<std::string> folder);

 private:
  std::deque<std::string> next_open_answers_;
  std::deque<std::string> next_save_answers_;
  std::deque<std::optional<std::string>> next_folder_answers_;
};

}  // namespace traceloom::shell
