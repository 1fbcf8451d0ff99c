// The web view that shows the page, set up as an app's view rather than a
// browser's: it stays on the app's page and offers no browsing.
#pragma once

#include <webkit2/webkit2.h>

namespace traceloom::shell {

// A new view in `context` (floating reference, for a container to take).
// Under `automation` a WebDriver session may control it.
[[nodiscard]] WebKitWebView* create_page_view(WebKitWebContext* context, bool automation);

}  // namespace traceloom::shell
