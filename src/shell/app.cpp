#include "src/shell/app.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <iostream>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "src/core/opened_traces.h"
#include "src/shell/bridge.h"
#include "src/shell/bridge_messages.h"
#include "src/shell/file_dialogs.h"
#include "src/shell/file_drops.h"
#include "src/shell/gobject_ptr.h"
#include "src/shell/page_scheme.h"
#include "src/shell/web_view.h"
#include "src/shell/window_state_keeper.h"
#include "support/exception_text.h"

namespace traceloom::shell {
namespace {

constexpr const char* kAppId = "app.traceloom.Traceloom";
constexpr const char* kProductName = "Traceloom";
constexpr const char* kWindowLabel = "main";
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;

// A file of the app's own in the user's data folder.
std::string user_data_file(const char* name) {
  GCharPtr path(g_build_filename(g_get_user_data_dir(), kAppId, name, nullptr));
  return path.get();
}

// The path of a file handed to the app; a file without one (on a remote
// location GIO reaches but the app cannot read) goes by its URI, so the page
// shows that it could not be opened.
std::string path_of(GFile* file) {
  GCharPtr path(g_file_get_path(file));
  if (path) return path.get();
  GCharPtr uri(g_file_get_uri(file));
  return uri.get();
}

// One app: the app id is registered on the session bus, and a later launch
// hands its files to the running app (GApplication's "open" there) and ends.
// Under automation each launch keeps its own instance, so that tests never
// join a user's running app, unless the test asks for the one-app rule with
// --single-instance (on a session bus of its own). Without a session bus every
// launch is its own app.
class Shell {
 public:
  Shell()
      : app_(adopt(gtk_application_new(kAppId, G_APPLICATION_HANDLES_OPEN))),
        traces_(std::cout, user_data_file("settings.json")),
        bridge_(traces_, dialogs_),
        window_state_(user_data_file("window-state.json"), kWindowLabel) {
    g_application_add_main_option(G_APPLICATION(app_.get()), "automation", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE,
                                  "Let a WebDriver session control the window (end-to-end tests)", nullptr);
    g_application_add_main_option(G_APPLICATION(app_.get()), "single-instance", 0, G_OPTION_FLAG_NONE,
                                  G_OPTION_ARG_NONE,
                                  "With --automation: still let later launches hand their files to this window",
                                  nullptr);
    g_application_set_option_context_parameter_string(G_APPLICATION(app_.get()), "[FILE|FOLDER...]");
    g_signal_connect(app_.get(), "handle-local-options", G_CALLBACK(on_local_options), this);
    g_signal_connect(app_.get(), "activate", G_CALLBACK(on_activate), this);
    g_signal_connect(app_.get(), "open", G_CALLBACK(on_open), this);
  }

  int run(int argc, char** argv) {
    if (!gtk_init_check(nullptr, nullptr)) {
      std::fprintf(stderr, "traceloom: fatal: cannot open a display (neither DISPLAY nor WAYLAND_DISPLAY works)\n");
      return 1;
    }
    gtk_window_set_default_icon_name(kAppId);
    // A write past the file-size limit, or into a pipe whose reader has gone,
    // must fail with an error the page sees, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    g_unix_signal_add(SIGTERM, on_terminate, this);
    g_unix_signal_add(SIGINT, on_terminate, this);
    return g_application_run(G_APPLICATION(app_.get()), argc, argv);
  }

 private:
  // Runs before the app registers on the session bus, so the flags still count.
  static gint on_local_options(GApplication* app, GVariantDict* options, gpointer self) {
    const bool automation = g_variant_dict_contains(options, "automation");
    static_cast<Shell*>(self)->automation_ = automation;
    if (automation && !g_variant_dict_contains(options, "single-instance")) {
      g_application_set_flags(app, static_cast<GApplicationFlags>(g_application_get_flags(app) |
                                                                   G_APPLICATION_NON_UNIQUE));
    }
    return -1;  // go on starting
  }

  static void on_activate(GtkApplication*, gpointer self) { static_cast<Shell*>(self)->show_window({}); }

  // Files and folders from the command line, here or in a later launch.
  static void on_open(GApplication*, GFile** files, gint count, const gchar*, gpointer self) {
    std::vector<std::string> paths;
    for (gint i = 0; i < count; ++i) paths.push_back(path_of(files[i]));
    static_cast<Shell*>(self)->show_window(std::move(paths));
  }

  // Opens the window, or brings it to the front, and hands it `paths`.
  void show_window(std::vector<std::string> paths) {
    // Nothing may unwind into GTK; without a window there is nothing to run.
    if (const auto failure = run_catching([&] {
          open_window();
          if (!paths.empty()) bridge_.hand_in(std::move(paths));
        })) {
      g_printerr("traceloom: fatal: the window could not be opened: %s\n", failure->c_str());
      g_application_quit(G_APPLICATION(app_.get()));
    }
  }

  // A signal to end is a close: the window's state is saved on the way out.
  static gboolean on_terminate(gpointer self) {
    auto* shell = static_cast<Shell*>(self);
    shell->close_window();
    g_application_quit(G_APPLICATION(shell->app_.get()));
    return G_SOURCE_CONTINUE;
  }

  WebKitWebContext* create_context() {
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    register_page_scheme(context, [this](DataRequest request, CommandWorker::Reply reply) {
      bridge_.fetch_data(std::move(request), std::move(reply));
    });
    if (automation_) {
      webkit_web_context_set_automation_allowed(context, TRUE);
      g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);
    }
    return context;
  }

  void open_window() {
    if (window_) {
      gtk_window_present(window_);
      return;
    }
    context_ = adopt(create_context());
    view_ = create_page_view(context_.get(), automation_);
    g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                       static_cast<Shell*>(self)->close_window();
                     }),
                     this);

    window_ = GTK_WINDOW(gtk_application_window_new(app_.get()));
    gtk_window_set_title(window_, kProductName);
    gtk_window_set_default_size(window_, kWindowWidth, kWindowHeight);
    gtk_window_set_resizable(window_, TRUE);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       auto* shell = static_cast<Shell*>(self);
                       shell->window_ = nullptr;
                       shell->view_ = nullptr;
                     }),
                     this);

    window_state_.attach(window_);
    bridge_.install(view_, automation_);
    accept_file_drops(view_, {[this](bool over) { bridge_.tell_drag(over); },
                              [this](std::vector<std::string> paths) { bridge_.hand_in(std::move(paths)); }});
    // Under automation the test navigates, once its session is ready to see the page start.
    if (!automation_) webkit_web_view_load_uri(view_, std::string(kPageUri).c_str());
    gtk_widget_show_all(GTK_WIDGET(window_));
  }

  void close_window() {
    if (window_) gtk_widget_destroy(GTK_WIDGET(window_));  // the app ends with its last window
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "traceloom");
    webkit_application_info_set_version(info, TRACELOOM_VERSION_MAJOR, TRACELOOM_VERSION_MINOR,
                                        TRACELOOM_VERSION_PATCH);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) {
                       return static_cast<Shell*>(data)->view_;
                     }),
                     self);
    g_signal_connect(session, "will-close", G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) {
                       static_cast<Shell*>(data)->close_window();
                     }),
                     self);
  }

  // Start-up order: the application, the opened traces, the command handler,
  // the window-state facility; the window comes when the application runs.
  GObjectPtr<GtkApplication> app_;
  core::OpenedTraces traces_;
  FileDialogs dialogs_;
  Bridge bridge_;
  WindowStateKeeper window_state_;
  bool automation_ = false;
  GObjectPtr<WebKitWebContext> context_;
  GtkWindow* window_ = nullptr;      // owned by GTK; null once destroyed
  WebKitWebView* view_ = nullptr;    // owned by the window
};

}  // namespace

int run_app(int argc, char** argv) {
  g_set_prgname("traceloom");
  g_set_application_name(kProductName);
  Shell shell;
  return shell.run(argc, argv);
}

}  // namespace traceloom::shell
