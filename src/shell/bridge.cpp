#include "src/shell/bridge.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "src/core/commands.h"
#include "src/core/trace_files.h"
#include "src/shell/bridge_messages.h"
#include "src/shell/gobject_ptr.h"
#include "src/shell/printing.h"
#include "src/shell/script_reply.h"
#include "support/exception_text.h"
#include "support/json_text.h"

namespace traceloom::shell {
namespace {

constexpr std::string_view kRefused = "request refused: not from the app's page";
constexpr std::string_view kTableCommand = "get_trace_table";

// Runs `task` on the default main context, from any thread.
void post_to_main_loop(std::function<void()> task) {
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      owned.release(), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// The page sends JSON text; a plain object is taken too.
std::string message_text(JSCValue* message) {
  GCharPtr text(jsc_value_is_string(message) ? jsc_value_to_string(message) : jsc_value_to_json(message, 0));
  return text ? std::string(text.get()) : std::string();
}

}  // namespace

Bridge::Bridge(core::OpenedTraces& traces, FileDialogs& dialogs)
    : traces_(traces), dialogs_(dialogs), worker_(post_to_main_loop), table_worker_(post_to_main_loop) {}

void Bridge::install(WebKitWebView* view, bool automation) {
  view_ = view;
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "command", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::command", G_CALLBACK(on_command), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "dialog", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::dialog", G_CALLBACK(on_dialog), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "print", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::print", G_CALLBACK(on_print), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "handoff", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::handoff", G_CALLBACK(on_handoff), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     static_cast<Bridge*>(self)->abort_exports();
                   }),
                   this);
  if (automation) {
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "automation", nullptr);
    g_signal_connect(content, "script-message-with-reply-received::automation", G_CALLBACK(on_automation), this);
  }
}

// Navigation never leaves the app's page (see the view's decide-policy), so the
// view's address speaks for every frame that can post.
bool Bridge::from_app_page() const {
  const char* uri = webkit_web_view_get_uri(view_);
  return uri && is_app_page_uri(uri);
}

std::optional<Bridge::Received> Bridge::receive(JSCValue* message, WebKitScriptMessageReply* reply) const {
  auto answer = std::make_shared<ScriptReply>(reply, jsc_value_get_context(message));
  if (!from_app_page()) {
    answer->reject(kRefused);
    return std::nullopt;
  }
  return Received{std::move(answer), message_text(message)};
}

gboolean Bridge::on_command(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                            gpointer self) {
  static_cast<Bridge*>(self)->dispatch(message, reply, &Bridge::handle_command);
  return TRUE;
}

gboolean Bridge::on_dialog(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer self) {
  static_cast<Bridge*>(self)->dispatch(message, reply, &Bridge::handle_dialog);
  return TRUE;
}

gboolean Bridge::on_print(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                          gpointer self) {
  static_cast<Bridge*>(self)->dispatch(message, reply, &Bridge::handle_print);
  return TRUE;
}

gboolean Bridge::on_automation(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                               gpointer self) {
  static_cast<Bridge*>(self)->dispatch(message, reply, &Bridge::handle_automation);
  return TRUE;
}

gboolean Bridge::on_handoff(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                            gpointer self) {
  static_cast<Bridge*>(self)->dispatch(message, reply, &Bridge::handle_handoff);
  return TRUE;
}

// A page that goes (reloaded, or started afresh after a crash) takes its
// waiting ask with it; what comes next waits for the new page. Its exports go
// too once the new page has replaced it: until then it may still be running.
void Bridge::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* bridge = static_cast<Bridge*>(self);
  if (event == WEBKIT_LOAD_STARTED) bridge->handoff_.forget_ask();
  if (event == WEBKIT_LOAD_COMMITTED) bridge->abort_exports();
}

void Bridge::abort_exports() {
  // In turn after the commands the page sent before it went, so that none of
  // them begins an export after this.
  worker_.submit(
      [traces = &traces_]() -> Result<std::string> {
        traces->exports().abort_all();
        return std::string();
      },
      [](Result<std::string>) {});
}

void Bridge::dispatch(JSCValue* message, WebKitScriptMessageReply* reply, Handler handler) {
  SharedReply answer;
  const auto failure = run_catching([&] {
    auto received = receive(message, reply);
    if (!received) return;
    answer = received->answer;
    (this->*handler)(*received);
  });
  if (!failure) return;
  // Without an answer object the message was refused, or the answer was
  // dropped on the way out, which rejects it.
  if (answer) answer->reject("request failed: " + *failure);  // does nothing once answered
}

void Bridge::handle_command(const Received& received) {
  // A malformed request is answered in its turn as well, so replies always
  // come back in the order the page sent its requests; only the traces
  // table's come in the order of their own (see table_worker_), since
  // whatever it asks reads what is open when it runs.
  auto request = core::read_command_request(received.text, kCommandRequestFaults);
  CommandWorker& worker = request && request->name == kTableCommand ? table_worker_ : worker_;
  worker.submit(
      [traces = &traces_, request = std::move(request)]() -> Result<std::string> {
        if (!request) return request.error();
        return core::run_command(*traces, *request);
      },
      [answer = received.answer](Result<std::string> result) {
        if (result) {
          answer->resolve(*result);
        } else {
          answer->reject(result.error().message());
        }
      });
}

void Bridge::fetch_data(DataRequest request, CommandWorker::Reply reply) {
  worker_.submit([traces = &traces_, request = std::move(request)] { return data_body(*traces, request); },
                 std::move(reply));
}

void Bridge::hand_in(std::vector<std::string> paths) {
  // Filled on the worker before the reply is posted, read on the main loop after.
  auto expanded = std::make_shared<std::vector<std::string>>();
  worker_.submit(
      [expanded, paths = std::move(paths)]() -> Result<std::string> {
        *expanded = core::expand_folders(paths);
        return std::string();
      },
      [this, expanded](Result<std::string>) { handoff_.hand_files(*expanded); });
}

void Bridge::tell_drag(bool over) { handoff_.tell_drag(over); }

void Bridge::handle_handoff(const Received& received) {
  if (auto request = read_handoff_request(received.text); !request) {
    received.answer->reject(request.error().message());
    return;
  }
  handoff_.ask([answer = received.answer](std::string json_text) { answer->resolve(json_text); });
}

void Bridge::answer_folder(std::string folder, SharedReply answer) {
  worker_.submit(
      [folder = std::move(folder)]() -> Result<std::string> {
        return folder_dialog_reply(folder, core::sor_files_in(folder));
      },
      [answer = std::move(answer)](Result<std::string> reply) {
        if (reply) {
          answer->resolve(*reply);
        } else {
          answer->reject(reply.error().message());
        }
      });
}

void Bridge::handle_dialog(const Received& received) {
  auto request = read_dialog_request(received.text);
  if (!request) {
    received.answer->reject(request.error().message());
    return;
  }
  GtkWindow* window = GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view_)));
  if (request->kind == DialogKind::folder) {
    dialogs_.choose_folder(window, [this, answer = received.answer](std::optional<std::string> folder) {
      if (folder) {
        answer_folder(std::move(*folder), answer);
      } else {
        answer->resolve("null");
      }
    });
    return;
  }
  dialogs_.show(window, *request, [answer = received.answer](std::string json_text) { answer->resolve(json_text); });
}

// The page is answered before the dialog shows: the dialog runs until the user
// closes it, and the page has nothing to wait for.
void Bridge::handle_print(const Received& received) {
  received.answer->resolve("null");
  show_print_dialog(view_, GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view_))));
}

void Bridge::handle_automation(const Received& received) {
  auto request = read_automation_request(received.text);
  if (!request) {
    received.answer->reject(request.error().message());
    return;
  }
  if (auto* next = std::get_if<AnswerNextDialog>(&*request)) {
    if (next->kind == DialogKind::folder) {
      dialogs_.answer_next_folder(next->result.is_null() ? std::nullopt
                                                         : std::optional<std::string>(next->result.get<std::string>()));
    } else {
      dialogs_.answer_next(next->kind, to_json_text(next->result));
    }
    received.answer->resolve("null");
    return;
  }
  if (auto* drop = std::get_if<SimulateDrop>(&*request)) {
    hand_in(std::move(drop->paths));
    received.answer->resolve("null");
    return;
  }
  print_to_pdf(view_, std::get<PrintToPdf>(*request).path, [answer = received.answer](Result<void> printed) {
    if (printed) {
      answer->resolve("null");
    } else {
      answer->reject(printed.error().message());
    }
  });
}

}  // namespace traceloom::shell
