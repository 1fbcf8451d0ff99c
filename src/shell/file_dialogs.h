// The open and save dialogs the page asks for. In automation mode a test can
// queue the answer of the next dialog of each kind, which is then given
// without showing anything (WebDriver cannot click native dialogs).
#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <functional>
#include <string>

#include "src/shell/bridge_messages.h"

namespace traceloom::shell {

class FileDialogs {
 public:
  // Called once with the dialog's answer as JSON text (see dialog_reply).
  using Answer = std::function<void(std::string json_text)>;

  // Shows the dialog for `request`, modal to `parent`, and answers when the
  // user is done. Anything but "accept" (Escape, closing it) is a cancel.
  void show(GtkWindow* parent, const DialogRequest& request, Answer answer);

  // The next dialog of `kind` answers `result` (JSON) unshown.
  void answer_next(DialogKind kind, std::string result_json);

 private:
  std::deque<std::string> next_open_answers_;
  std::deque<std::string> next_save_answers_;
};

}  // namespace traceloom::shell
