#include "src/shell/page_scheme.h"

#include <libsoup/soup.h>

#include <memory>
#include <string>
#include <utility>

#include "src/shell/gobject_ptr.h"
#include "src/shell/page_assets.h"
#include "support/exception_text.h"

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

// For a failure met while answering: the request fails without a response.
void finish_error(WebKitURISchemeRequest* request, const std::string& failure) {
  GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_FAILED, "%s", failure.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void finish_text(WebKitURISchemeRequest* request, HttpStatus status, std::string text) {
  finish(request, status.code, std::string(status.reason).c_str(), "text/plain; charset=utf-8", std::move(text));
}

struct GUriUnref {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, GUriUnref>;

bool is_page_host(GUri* uri) {
  const char* host = g_uri_get_host(uri);
  return host && g_str_equal(host, kHost) && g_uri_get_port(uri) == -1;
}

// A page file is asked for by a URI whose every part decodes.
bool is_page_host(const char* uri) {
  const UriPtr parsed(g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr));
  return parsed && is_page_host(parsed.get());
}

// Answers on the main loop once the command worker has done the work; the
// request is held until then. A request whose page has gone meanwhile is
// dropped unanswered.
void serve_data(WebKitURISchemeRequest* request, DataBody body, const char* query, const DataService& data) {
  auto trace_path = read_trace_path(query ? query : "");
  if (!trace_path) {
    finish_text(request, kBadRequest, trace_path.error().message());
    return;
  }
  g_object_ref(request);
  std::shared_ptr<WebKitURISchemeRequest> pending(request, [](WebKitURISchemeRequest* held) { g_object_unref(held); });
  data(DataRequest{body, std::move(*trace_path)}, [pending, body](Result<std::string> outcome) {
    if (!webkit_uri_scheme_request_get_web_view(pending.get())) return;
    const auto failure = run_catching([&] {
      if (outcome) {
        finish(pending.get(), kOk.code, std::string(kOk.reason).c_str(), std::string(content_type_for(body)),
               std::move(*outcome));
      } else {
        finish_text(pending.get(), failure_status(outcome.error()), outcome.error().message());
      }
    });
    if (failure) finish_error(pending.get(), *failure);
  });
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

// A data fetch's URI is read with every part left as it stands: its query is
// decoded parameter by parameter, after it is split at its "&".
void serve_request(WebKitURISchemeRequest* request, const DataService& data) {
  const UriPtr uri(g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr));
  if (uri && is_page_host(uri.get())) {
    if (const auto body = data_body_for(g_uri_get_path(uri.get()))) {
      serve_data(request, *body, g_uri_get_query(uri.get()), data);
      return;
    }
  }
  serve_asset(request);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  // Nothing may unwind into WebKit: a failure is the request's error.
  if (const auto failure = run_catching([&] { serve_request(request, *static_cast<const DataService*>(data)); })) {
    finish_error(request, *failure);
  }
}

}  // namespace

void register_page_scheme(WebKitWebContext* context, DataService data) {
  webkit_web_context_register_uri_scheme(context, kScheme, serve, new DataService(std::move(data)),
                                         [](gpointer owned) { delete static_cast<DataService*>(owned); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

}  // namespace traceloom::shell
