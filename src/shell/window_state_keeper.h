// Keeps the main window's size, position and maximised state between runs,
// in a JSON file in the per-user data directory.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "src/shell/window_state.h"

namespace traceloom::shell {

class WindowStateKeeper {
 public:
  // `file` is the state file's path; its folder is created when saving.
  WindowStateKeeper(std::string file, std::string label);

  // Applies the remembered state, if any, to `window` before it is first
  // shown, pulled back on screen if no monitor shows it now; then follows
  // the window's changes.
  void attach(GtkWindow* window);

  // Takes the window's geometry once more (without a window manager no
  // configure events arrive) and writes every record. Failures are ignored:
  // losing the window's place is no reason to disturb the user.
  void save();

 private:
  static gboolean on_configure(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer self);
  void take_geometry();
  void restore(GtkWindow* window, const WindowRecord& record);

  std::string file_;
  std::string label_;
  WindowRecords records_;
  GtkWindow* window_ = nullptr;  // not owned; cleared when the window is destroyed
};

}  // namespace traceloom::shell
