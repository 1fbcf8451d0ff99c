// The page's door to the native side: the "command", "dialog", "print",
// "handoff" and (in automation mode) "automation" message handlers of the web view, the work
// of the page's data fetches, and the files handed to the page from outside.
// Messages are answered only while the view shows the app's own page.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <vector>

#include "src/core/opened_traces.h"
#include "src/shell/command_worker.h"
#include "src/shell/data_requests.h"
#include "src/shell/file_dialogs.h"
#include "src/shell/handoff_queue.h"
#include "src/shell/script_reply.h"

namespace traceloom::shell {

class Bridge {
 public:
  // The bridge must outlive neither `traces` nor `view` nor `dialogs`.
  Bridge(core::OpenedTraces& traces, FileDialogs& dialogs);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Registers the handlers on the view's content manager; the automation
  // handler only when `automation` is set.
  void install(WebKitWebView* view, bool automation);

  // Runs the work of one of the page's data fetches on the command worker,
  // after every command submitted before it (so a file's open is done before
  // its data is read), then calls `reply` with the body or the failure on the
  // main loop.
  void fetch_data(DataRequest request, CommandWorker::Reply reply);

  // Hands files and folders from outside (the command line, a later launch,
  // a drop) to the page, each folder replaced by the traces inside it. The
  // folders are walked on the command worker; the page gets the files in the
  // order they were handed in, whenever it next asks.
  void hand_in(std::vector<std::string> paths);

  // Tells the page whether files are being dragged over the window.
  void tell_drag(bool over);

 private:
  static gboolean on_command(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                             gpointer self);
  static gboolean on_dialog(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                            gpointer self);
  static gboolean on_print(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer self);
  static gboolean on_automation(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                gpointer self);
  static gboolean on_handoff(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                             gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  // Ends the exports of a page that is gone (reloaded, or its window closed).
  void abort_exports();
  bool from_app_page() const;

  struct Received {
    SharedReply answer;
    std::string text;  // the message as JSON text
  };
  // The reply owed to `message`, with its text; nothing when the message was
  // refused (and already answered so).
  std::optional<Received> receive(JSCValue* message, WebKitScriptMessageReply* reply) const;

  using Handler = void (Bridge::*)(const Received&);
  // Receives `message` and hands it to `handler`. Nothing it throws may
  // unwind into WebKit: the message is answered with the failure instead.
  void dispatch(JSCValue* message, WebKitScriptMessageReply* reply, Handler handler);
  void handle_command(const Received& received);
  void handle_dialog(const Received& received);
  // The page has something to print (Ctrl+P): the print dialog, answered at once.
  void handle_print(const Received& received);
  void handle_automation(const Received& received);
  void handle_handoff(const Received& received);
  // Answers the folder dialog with `folder` and the traces inside it, walked
  // on the command worker.
  void answer_folder(std::string folder, SharedReply answer);

  core::OpenedTraces& traces_;
  FileDialogs& dialogs_;
  WebKitWebView* view_ = nullptr;  // not owned
  HandoffQueue handoff_;
  CommandWorker worker_;           // destroyed before the fields above, so its thread stops first
  // The traces table's own worker: get_trace_table only reads the open traces
  // (each under its lock) and the kept analyses, and pairs and analyses a
  // whole cable, so it runs beside the commands instead of holding up the
  // files being opened. Last: destroyed first.
  CommandWorker table_worker_;
};

}  // namespace traceloom::shell
