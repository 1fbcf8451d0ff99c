/*
 * Shows GTK native file choosers for the page's open, save and folder requests, or answers them
 * from per-kind queues filled by answer_next and answer_next_folder without showing anything.
 * show_chooser moves the dialog and the answer callback into a heap ShownDialog whose pointer
 * rides as the "response" signal's user data. on_response takes that pointer back, so both are
 * released after the response. Open and save answers become JSON through dialog_reply, while a
 * folder answer is the first chosen path or nothing.
 */
#include "src/shell/file_dialogs.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "src/shell/gobject_ptr.h"
#include "support/exception_text.h"

namespace traceloom::shell {
namespace {

// Lives while the dialog is shown; owns the dialog and the pending answer,
// given the chosen paths (none when cancelled).
struct ShownDialog {
  // Receives the chosen paths, left empty for any response other than accept.
  std::function<void(std::vector<std::string>)> chosen;
  // Holds the dialog's reference from show_chooser until the response handler frees this struct,
  // keeping the dialog alive after the show call returns.
  GObjectPtr<GtkFileChooserNative> dialog;
};

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const FileFilter& filter : filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();  // floating; the chooser sinks it
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const std::string& extension : filter.extensions) {
      gtk_file_filter_add_pattern(gtk_filter, case_insensitive_glob(extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }
}

// A suggested name may come with a folder ("/home/me/Span7.png") or alone.
void suggest_save_path(GtkFileChooser* chooser, const std::string& default_path) {
  if (default_path.empty()) return;
  GCharPtr name(g_path_get_basename(default_path.c_str()));
  // A bare name such as "Span7.png" skips the folder step; for "/home/me/Span7.png" the folder is
  // set only when /home/me exists as a directory, and the name is suggested either way.
  if (default_path.find('/') != std::string::npos) {
    GCharPtr folder(g_path_get_dirname(default_path.c_str()));
    if (g_file_test(folder.get(), G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, folder.get());
  }
  gtk_file_chooser_set_current_name(chooser, name.get());
}

std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  // The list and its strings belong to the caller; each string is copied into `paths` before
  // g_slist_free_full releases them.
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  for (GSList* item = files; item; item = item->next) {
    paths.emplace_back(static_cast<const char*>(item->data));
  }
  g_slist_free_full(files, g_free);
  return paths;
}

void on_response(GtkNativeDialog*, gint response, gpointer data) {
  // Taking ownership first means the ShownDialog, with its dialog reference and callback, is freed
  // when this handler returns, whether the callback succeeds or throws.
  std::unique_ptr<ShownDialog> shown(static_cast<ShownDialog*>(data));
  // Nothing may unwind into GTK; a failure here drops the answer, which
  // rejects the page's request.
  const auto failure = run_catching([&] {
    std::vector<std::string> paths;
    // Only accept yields paths; every other response leaves the list empty, which the callbacks
    // read as a cancel.
    if (response == GTK_RESPONSE_ACCEPT) paths = chosen_paths(GTK_FILE_CHOOSER(shown->dialog.get()));
    shown->chosen(std::move(paths));
  });
  if (failure) g_printerr("traceloom: the file dialog's answer failed: %s\n", failure->c_str());
}

void show_chooser(GObjectPtr<GtkFileChooserNative> dialog, std::function<void(std::vector<std::string>)> chosen) {
  GtkNativeDialog* native = GTK_NATIVE_DIALOG(dialog.get());
  gtk_native_dialog_set_modal(native, TRUE);
  auto shown = std::make_unique<ShownDialog>(ShownDialog{std::move(chosen), std::move(dialog)});
  // The released pointer is owned by the signal's user data until on_response wraps it again.
  g_signal_connect(native, "response", G_CALLBACK(on_response), shown.release());
  gtk_native_dialog_show(native);
}

}  // namespace

void FileDialogs::show(GtkWindow* parent, const DialogRequest& request, Answer answer) {
  // Queued answers are kept per kind, so an open request takes only open answers. A waiting answer
  // is given synchronously, before show returns, and the request's filters and default path are
  // not used.
  auto& queued = request.kind == DialogKind::open ? next_open_answers_ : next_save_answers_;
  if (!queued.empty()) {
    std::string result = std::move(queued.front());
    queued.pop_front();
    answer(std::move(result));
    return;
  }

  const bool open = request.kind == DialogKind::open;
  auto dialog = adopt(gtk_file_chooser_native_new(open ? "Open" : "Save", parent,
                                                  open ? GTK_FILE_CHOOSER_ACTION_OPEN : GTK_FILE_CHOOSER_ACTION_SAVE,
                                                  open ? "_Open" : "_Save", "_Cancel"));
  auto* chooser = GTK_FILE_CHOOSER(dialog.get());
  gtk_file_chooser_set_select_multiple(chooser, request.multiple);
  // Overwrite confirmation is asked only when saving.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, !open);
  add_filters(chooser, request.filters);
  if (!open) suggest_save_path(chooser, request.default_path);
  // The request is captured by copy because the callback runs after show returns, when the
  // caller's reference may no longer be valid.
  show_chooser(std::move(dialog), [request, answer = std::move(answer)](std::vector<std::string> paths) {
    answer(dialog_reply(request, paths));
  });
}

void FileDialogs::choose_folder(GtkWindow* parent, FolderAnswer answer) {
  if (!next_folder_answers_.empty()) {
    std::optional<std::string> folder = std::move(next_folder_answers_.front());
    next_folder_answers_.pop_front();
    answer(std::move(folder));
    return;
  }
  auto dialog = adopt(gtk_file_chooser_native_new("Open Folder", parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                                  "_Open", "_Cancel"));
  show_chooser(std::move(dialog), [answer = std::move(answer)](std::vector<std::string> paths) {
    // Selection is never made multiple here, so at most the first path is taken; an empty list
    // means the chooser was cancelled.
    answer(paths.empty() ? std::nullopt : std::optional<std::string>(std::move(paths.front())));
  });
}

void FileDialogs::answer_next(DialogKind kind, std::string result_json) {
  (kind == DialogKind::open ? next_open_answers_ : next_save_answers_).push_back(std::move(result_json));
}

void FileDialogs::answer_next_folder(std::optional<std::string> folder) {
  next_folder_answers_.push_back(std::move(folder));
}

}  // namespace traceloom::shell
