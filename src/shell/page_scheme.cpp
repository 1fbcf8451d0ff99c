#include "src/shell/page_scheme.h"

#include <libsoup/soup.h>

#include <memory>
#include <string>

#include "src/shell/gobject_ptr.h"
#include "src/shell/page_assets.h"
#include "src/support/exception_text.h"

namespace traceloom::shell {
namespace {

constexpr const char* kScheme = "traceloom";
constexpr const char* kHost = "localhost";

// The same policy as the page's own <meta> tag, sent as a header so that it
// holds even for a page that lost its tag.
constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
    "script-src 'self'; connect-src 'self'";

void finish(WebKitURISchemeRequest* request, guint status, const char* reason, std::string content_type,
            std::string body) {
  auto size = static_cast<gint64>(body.size());
  // GBytes takes the string over without a copy.
  auto owned = std::make_unique<std::string>(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer text) { delete static_cast<std::string*>(text); },
                                             owned.get());
  owned.release();  // now the GBytes' to free
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);

  auto response = adopt(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), status, reason);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  // Headers replace what set_content_type gave, so the type is among them too.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

bool is_page_host(const char* uri) {
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return false;
  const char* host = g_uri_get_host(parsed);
  bool ok = host && g_str_equal(host, kHost) && g_uri_get_port(parsed) == -1;
  g_uri_unref(parsed);
  return ok;
}

void serve_asset(WebKitURISchemeRequest* request) {
  if (!is_page_host(webkit_uri_scheme_request_get_uri(request))) {
    finish(request, 404, "Not Found", "text/plain; charset=utf-8", "Not Found");
    return;
  }
  const EmbeddedAsset* asset = find_page_asset(embedded_page_assets(), webkit_uri_scheme_request_get_path(request));
  if (!asset) {
    finish(request, 404, "Not Found", "text/plain; charset=utf-8", "Not Found");
    return;
  }
  auto body = decompress_asset(*asset);
  if (!body) {
    finish(request, 500, "Internal Server Error", "text/plain; charset=utf-8", body.error().message());
    return;
  }
  finish(request, 200, "OK", std::string(content_type_for(asset->path)), std::move(*body));
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  // Nothing may unwind into WebKit: a failure is the request's error.
  if (const auto failure = run_catching([&] { serve_asset(request); })) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_FAILED, "%s", failure->c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }
}

}  // namespace

void register_page_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kScheme, serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

}  // namespace traceloom::shell
