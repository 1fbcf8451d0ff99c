#include "src/shell/printing.h"

#include <memory>
#include <utility>

#include "src/shell/gobject_ptr.h"
#include "support/exception_text.h"

namespace traceloom::shell {
namespace {

// Lives from the start of a print to its "finished" signal, which follows
// "failed" when printing fails.
struct PdfJob {
  std::string path;
  std::function<void(Result<void>)> done;
  std::string failure;  // set by "failed"
};

void on_failed(WebKitPrintOperation*, GError* error, gpointer data) {
  const auto failure = run_catching([&] {
    static_cast<PdfJob*>(data)->failure = error ? error->message : "printing failed";
  });
  if (failure) g_printerr("traceloom: noting a print failure failed: %s\n", failure->c_str());
}

void on_finished(WebKitPrintOperation* operation, gpointer data) {
  std::unique_ptr<PdfJob> job(static_cast<PdfJob*>(data));
  g_signal_handlers_disconnect_by_data(operation, data);
  // Nothing may unwind into WebKit; a failure here drops `done`'s answer,
  // which rejects the page's request.
  const auto failure = run_catching([&] {
    if (job->failure.empty() && !g_file_test(job->path.c_str(), G_FILE_TEST_IS_REGULAR)) {
      job->failure = "no PDF was written";
    }
    if (job->failure.empty()) {
      job->done(Ok{});
    } else {
      job->done(Error("Printing to PDF failed: " + job->failure));
    }
  });
  if (failure) g_printerr("traceloom: answering a print failed: %s\n", failure->c_str());
  g_object_unref(operation);  // the reference print_to_pdf kept for the job
}

}  // namespace

void show_print_dialog(WebKitWebView* view, GtkWindow* parent) {
  auto operation = adopt(webkit_print_operation_new(view));
  webkit_print_operation_run_dialog(operation.get(), parent);
}

void print_to_pdf(WebKitWebView* view, const std::string& path, std::function<void(Result<void>)> done) {
  GError* error = nullptr;
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, &error));
  if (!uri) {
    done(Error(std::string("Printing to PDF failed: ") + error->message));
    g_error_free(error);
    return;
  }

  auto settings = adopt(gtk_print_settings_new());
  gtk_print_settings_set_printer(settings.get(), "Print to File");
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());

  auto page_setup = adopt(gtk_page_setup_new());
  GtkPaperSize* letter = gtk_paper_size_new(GTK_PAPER_NAME_LETTER);
  gtk_page_setup_set_paper_size(page_setup.get(), letter);
  gtk_paper_size_free(letter);
  gtk_page_setup_set_orientation(page_setup.get(), GTK_PAGE_ORIENTATION_PORTRAIT);

  WebKitPrintOperation* operation = webkit_print_operation_new(view);
  webkit_print_operation_set_print_settings(operation, settings.get());
  webkit_print_operation_set_page_setup(operation, page_setup.get());
  // Owned by the operation's signals from here on: on_finished frees it.
  PdfJob* job = std::make_unique<PdfJob>(PdfJob{path, std::move(done), {}}).release();
  g_signal_connect(operation, "failed", G_CALLBACK(on_failed), job);
  g_signal_connect(operation, "finished", G_CALLBACK(on_finished), job);
  webkit_print_operation_print(operation);
}

}  // namespace traceloom::shell
