/*
 * Connects window records to a GTK window. The constructor loads the file once, attach restores
 * the window's record and follows its configure, state and destroy signals, and save writes every
 * record back. Records hold physical pixels while GTK works in logical ones, so restoring divides
 * by the primary monitor's scale and taking geometry multiplies by the window's scale. The signals
 * receive the keeper as a raw pointer, so it must outlive the window's destroy signal.
 */
#include "src/shell/window_state_keeper.h"

#include <glib/gstdio.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "src/shell/gobject_ptr.h"
#include "support/exception_text.h"

namespace traceloom::shell {
namespace {

// A missing, unreadable or malformed file gives no records, so attach restores nothing.
WindowRecords read_records(const std::string& file) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(file.c_str(), &contents, &length, nullptr)) return {};
  GCharPtr owned(contents);
  auto records = window_records_from_json(std::string_view(contents, length));
  return records ? std::move(*records) : WindowRecords{};
}

// Returns one work area per monitor, in GDK's monitor order and in logical pixels, excluding
// panels.
std::vector<Rect> work_areas(GdkDisplay* display) {
  std::vector<Rect> areas;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkRectangle area;
    gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &area);
    areas.push_back(Rect{area.x, area.y, area.width, area.height});
  }
  return areas;
}

// Records hold physical pixels; GTK works in logical ones.
int primary_scale(GdkDisplay* display) {
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  // The scale is at least 1, so to_logical never divides by zero.
  return monitor ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
}

// Divides toward zero and clamps to the int range. A uint32 width of 4294967295 at scale 1 becomes
// 2147483647, and 1601 at scale 2 becomes 800.
int to_logical(std::int64_t physical, int scale) {
  return static_cast<int>(std::clamp<std::int64_t>(physical / scale, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace

WindowStateKeeper::WindowStateKeeper(std::string file, std::string label)
    : file_(std::move(file)), label_(std::move(label)), records_(read_records(file_)) {}

void WindowStateKeeper::attach(GtkWindow* window) {
  window_ = window;
  if (auto saved = records_.find(label_); saved != records_.end()) restore(window, saved->second);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), this);
  // The unary + turns the captureless lambda into a plain function pointer for G_CALLBACK.
  // Clearing window_ after saving makes later take_geometry calls do nothing.
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* keeper = static_cast<WindowStateKeeper*>(self);
                     keeper->save();
                     keeper->window_ = nullptr;
                   }),
                   this);
}

void WindowStateKeeper::restore(GtkWindow* window, const WindowRecord& record) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  int scale = primary_scale(display);
  Rect saved{to_logical(record.x, scale), to_logical(record.y, scale), to_logical(record.width, scale),
             to_logical(record.height, scale)};
  auto areas = work_areas(display);
  // Placement works in logical pixels, matching GDK's work areas.
  Rect placed = place_on_screen(saved, areas);
  gtk_window_set_default_size(window, placed.width, placed.height);
  gtk_window_move(window, placed.x, placed.y);
  if (record.maximized) gtk_window_maximize(window);
}

void WindowStateKeeper::take_geometry() {
  // Before realisation there is no GdkWindow to read a state from.
  if (!window_ || !gtk_widget_get_realized(GTK_WIDGET(window_))) return;
  WindowRecord& record = records_[label_];
  auto state = gdk_window_get_state(gtk_widget_get_window(GTK_WIDGET(window_)));
  record.maximized = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  record.visible = gtk_widget_get_visible(GTK_WIDGET(window_));
  // A maximised or full-screen window keeps its normal size and place for
  // when it is restored.
  if (state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) return;
  int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_)));
  int width = 0, height = 0, x = 0, y = 0;
  gtk_window_get_size(window_, &width, &height);
  gtk_window_get_position(window_, &x, &y);
  // A zero size leaves the earlier values in place.
  if (width <= 0 || height <= 0) return;
  // Example: a logical 800x600 window at scale 2 is stored as 1600x1200.
  record.width = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(scale);
  record.height = static_cast<std::uint32_t>(height) * static_cast<std::uint32_t>(scale);
  record.x = x * scale;
  record.y = y * scale;
}

void WindowStateKeeper::save() {
  take_geometry();
  // With nothing recorded, no folder or file is made.
  if (records_.empty()) return;
  GCharPtr folder(g_path_get_dirname(file_.c_str()));
  // 0700 limits the folder to its owner.
  g_mkdir_with_parents(folder.get(), 0700);
  // Saved from GTK's "destroy": nothing may unwind into it.
  const auto failure = run_catching([this] {
    std::string text = window_records_to_json(records_);
    // g_file_set_contents replaces the file through a temporary one, so a reader never sees half a
    // file.
    g_file_set_contents(file_.c_str(), text.data(), static_cast<gssize>(text.size()), nullptr);
  });
  if (failure) g_printerr("traceloom: the window's state was not saved: %s\n", failure->c_str());
}

gboolean WindowStateKeeper::on_configure(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<WindowStateKeeper*>(self)->take_geometry();
  // Returning FALSE lets the event go on to GTK's other handlers.
  return FALSE;
}

gboolean WindowStateKeeper::on_window_state(GtkWidget*, GdkEventWindowState*, gpointer self) {
  static_cast<WindowStateKeeper*>(self)->take_geometry();
  return FALSE;
}

}  // namespace traceloom::shell
