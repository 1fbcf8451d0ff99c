// The page's lean data fetches, read from their URI, and how their outcome is
// answered. No GTK here.
//
//   GET traceloom://localhost/data/samples?path=<percent-encoded path>
//       application/octet-stream: little-endian doubles [step, level_0, ...]
//   GET traceloom://localhost/data/record?path=<percent-encoded path>
//       application/json: the record as get_sorfile answers it, without
//       its bulk arrays
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "src/core/opened_traces.h"
#include "support/result.h"

namespace traceloom::shell {

enum class DataBody { samples, record };

struct DataRequest {
  DataBody body;
  std::string trace_path;
};

inline constexpr const char* kMissingTracePath = "bad data request: the query names no `path`";
inline constexpr const char* kRepeatedTracePath = "bad data request: the query names `path` more than once";
inline constexpr const char* kMalformedQuery = "bad data request: the query is not percent-encoded text";

// The body asked for by a URI path (as the URI holds it), or nothing for any
// other path, which is one of the page's own files.
[[nodiscard]] std::optional<DataBody> data_body_for(std::string_view request_path);

// The trace path named by a URI's query (as the URI holds it, without the
// "?"; empty when there is none): its one `path` parameter, percent-decoded
// ("+" stays "+"). Fails with kMissingTracePath, kRepeatedTracePath or
// kMalformedQuery (a bad escape, a parameter without "=", text that decodes
// to a NUL or to bytes that are not UTF-8). Other parameters are ignored.
[[nodiscard]] Result<std::string> read_trace_path(std::string_view query);

// The body for `request`, or the failure of the command it stands for.
[[nodiscard]] Result<std::string> data_body(const core::OpenedTraces& traces, const DataRequest& request);

[[nodiscard]] std::string_view content_type_for(DataBody body);

struct HttpStatus {
  unsigned code;
  std::string_view reason;

  bool operator==(const HttpStatus&) const = default;
};

inline constexpr HttpStatus kOk{200, "OK"};
inline constexpr HttpStatus kBadRequest{400, "Bad Request"};

// A failed body's status, by the failure's kind: 404 for what is not there (a
// path open_sorfile has not opened), 422 for any other failure (a trace that
// cannot be plotted, a failed job).
[[nodiscard]] HttpStatus failure_status(const Error& failure);

}  // namespace traceloom::shell
