// Serves the embedded page under traceloom://localhost/, and the page's data
// fetches under traceloom://localhost/data/ (see data_requests.h).
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "src/shell/command_worker.h"
#include "src/shell/data_requests.h"

namespace traceloom::shell {

// Does the work of a data fetch off the window's thread and calls `reply`
// with the body or the failure on the main loop.
using DataService = std::function<void(DataRequest request, CommandWorker::Reply reply)>;

// Registers the app's scheme on `context`: secure (so the page is a secure
// context and may use the clipboard), CORS-enabled, answered from the
// embedded page files, or for a data fetch from `data`, with the page's
// Content-Security-Policy and nothing cached. Only the page's own origin
// (host localhost, no port) is answered.
void register_page_scheme(WebKitWebContext* context, DataService data);

}  // namespace traceloom::shell
