/*
 * Maps a data fetch's URI path to the body it asks for and reads the single trace path from its
 * query. It then produces the body through the core functions and picks the content type and HTTP
 * status for the outcome. read_trace_path walks the query with GLib's parameter iterator, which
 * percent-decodes each name and value, and any decode error ends the walk as a malformed query.
 */
#include "src/shell/data_requests.h"

#include <glib.h>

#include "src/core/trace_data.h"
#include "src/shell/gobject_ptr.h"

namespace traceloom::shell {
namespace {

constexpr std::string_view kTracePathParameter = "path";

}  // namespace

std::optional<DataBody> data_body_for(std::string_view request_path) {
  if (request_path == "/data/samples") return DataBody::samples;
  if (request_path == "/data/record") return DataBody::record;
  return std::nullopt;
}

Result<std::string> read_trace_path(std::string_view query) {
  GUriParamsIter parameters;
  // With G_URI_PARAMS_NONE a "+" stays literal and parameter names are matched case-sensitively,
  // so "Path=x" is not the trace path.
  g_uri_params_iter_init(&parameters, query.data(), static_cast<gssize>(query.size()), "&", G_URI_PARAMS_NONE);
  std::optional<std::string> trace_path;
  for (;;) {
    char* raw_name = nullptr;
    char* raw_value = nullptr;
    GError* error = nullptr;
    const bool read = g_uri_params_iter_next(&parameters, &raw_name, &raw_value, &error);
    // Both strings are owned before the error check, so they are freed on every exit, including
    // the error and end-of-query steps where they may be null.
    const GCharPtr name(raw_name);
    const GCharPtr value(raw_value);
    if (error) {
      g_error_free(error);
      return Error(kMalformedQuery);
    }
    if (!read) break;
    if (name.get() != kTracePathParameter) continue;
    // A repeat is rejected rather than resolved: "path=a&x=1&path=b" fails at the second "path"
    // instead of taking either value.
    if (trace_path) return Error(kRepeatedTracePath);
    trace_path.emplace(value.get());
  }
  if (!trace_path) return Error(kMissingTracePath);
  return std::move(*trace_path);
}

Result<std::string> data_body(const core::OpenedTraces& traces, const DataRequest& request) {
  if (request.body == DataBody::samples) return core::samples_body(traces, request.trace_path);
  return core::lean_record_body(traces, request.trace_path);
}

std::string_view content_type_for(DataBody body) {
  return body == DataBody::samples ? "application/octet-stream" : "application/json";
}

HttpStatus failure_status(const Error& failure) {
  // Only a not_found kind maps to 404; every other kind falls through to 422.
  if (failure.kind() == ErrorKind::not_found) return {404, "Not Found"};
  return {422, "Unprocessable Content"};
}

}  // namespace traceloom::shell
