// Serves the embedded page under traceloom://localhost/.
#pragma once

#include <webkit2/webkit2.h>

namespace traceloom::shell {

// Registers the app's scheme on `context`: secure (so the page is a secure
// context and may use the clipboard), CORS-enabled, answered from the
// embedded page files with the page's Content-Security-Policy.
void register_page_scheme(WebKitWebContext* context);

}  // namespace traceloom::shell
