#include "src/shell/file_drops.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "src/shell/uri_list.h"
#include "support/exception_text.h"

namespace traceloom::shell {
namespace {

constexpr const char* kUriListTarget = "text/uri-list";

struct DropState {
  FileDropHandlers handlers;
  bool over = false;      // the page was told that files are over the view
  bool dropping = false;  // a file drop's data was asked for and has not come yet
};

// A drag from another application that carries a list of URIs.
bool is_file_drag(GdkDragContext* context) {
  if (gtk_drag_get_source_widget(context) != nullptr) return false;  // from inside the page
  const GdkAtom uri_list = gdk_atom_intern_static_string(kUriListTarget);
  for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next) {
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list) return true;
  }
  return false;
}

// Opening a file copies nothing, but file managers offer copy for it, and
// "copy" is the cursor that says "nothing moves".
GdkDragAction drop_action(GdkDragContext* context) {
  if (gdk_drag_context_get_actions(context) & GDK_ACTION_COPY) return GDK_ACTION_COPY;
  return gdk_drag_context_get_suggested_action(context);
}

void tell_over(DropState& state, bool over) {
  if (state.over == over) return;
  state.over = over;
  if (const auto failure = run_catching([&] { state.handlers.drag(over); })) {
    g_printerr("traceloom: telling the page about a drag failed: %s\n", failure->c_str());
  }
}

gboolean on_drag_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  if (!is_file_drag(context)) return FALSE;
  gdk_drag_status(context, drop_action(context), time);
  tell_over(*static_cast<DropState*>(data), true);
  return TRUE;  // the view's own handler does not see it
}

void on_drag_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
  if (!is_file_drag(context)) return;
  tell_over(*static_cast<DropState*>(data), false);
  g_signal_stop_emission_by_name(widget, "drag-leave");
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  if (!is_file_drag(context)) return FALSE;
  auto& state = *static_cast<DropState*>(data);
  tell_over(state, false);
  state.dropping = true;
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(kUriListTarget), time);
  return TRUE;
}

void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint,
                           guint time, gpointer data) {
  auto& state = *static_cast<DropState*>(data);
  if (!state.dropping || !is_file_drag(context)) return;
  state.dropping = false;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  std::vector<std::string> paths;
  const gint length = gtk_selection_data_get_length(selection);
  if (length > 0) {
    const auto* bytes = reinterpret_cast<const char*>(gtk_selection_data_get_data(selection));
    paths = local_paths_in_uri_list(std::string_view(bytes, static_cast<std::size_t>(length)));
  }
  gtk_drag_finish(context, !paths.empty(), FALSE, time);
  if (paths.empty()) return;
  // Nothing may unwind into GTK.
  if (const auto failure = run_catching([&] { state.handlers.drop(std::move(paths)); })) {
    g_printerr("traceloom: the dropped files could not be opened: %s\n", failure->c_str());
  }
}

}  // namespace

void accept_file_drops(WebKitWebView* view, FileDropHandlers handlers) {
  // The state lives as long as the view: freed with the view's data.
  auto* state = std::make_unique<DropState>(DropState{std::move(handlers)}).release();
  g_object_set_data_full(G_OBJECT(view), "traceloom-file-drops", state,
                         [](gpointer data) { std::unique_ptr<DropState>(static_cast<DropState*>(data)); });
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), state);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_drag_leave), state);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), state);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), state);
}

}  // namespace traceloom::shell
