// Printing the page through the web view's own print operation.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "support/result.h"

namespace traceloom::shell {

// Shows the print dialog for the view's page; returns once the dialog is closed.
void show_print_dialog(WebKitWebView* view, GtkWindow* parent);

// Prints the page, US Letter portrait, to a PDF file at `path` without a
// dialog, and calls `done` once the file is written or printing failed.
void print_to_pdf(WebKitWebView* view, const std::string& path, std::function<void(Result<void>)> done);

}  // namespace traceloom::shell
