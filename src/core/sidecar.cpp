/*
 * Locates, reads and writes a trace's annotation sidecar. beside derives both the current and the
 * legacy file name from the trace path. load_annotations reads the current sidecar strictly and
 * reports every failure. It falls back to the legacy markers file only when the sidecar is absent,
 * and there failures give empty lists. save_annotations serialises with sidecar_text and replaces
 * only the current sidecar.
 */
#include "src/core/sidecar.h"

#include <sys/stat.h>

#include <span>
#include <string_view>

#include "support/atomic_file.h"
#include "support/file_reading.h"
#include "support/strict_json.h"
#include "support/utf8.h"

namespace traceloom::core {
namespace {

void strip_trailing_separators(std::string_view& path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
}

// The path beside the trace: the trace's file name followed by `suffix`, or
// `bare_name` appended when the path has no file name. A trailing separator
// and trailing "." components do not count as components.
std::string beside(const std::string& trace_path, std::string_view suffix,
                   std::string_view bare_name) {
  std::string_view rest = trace_path;
  strip_trailing_separators(rest);
  // Each trailing "/." is dropped together with the separators before it: "/data/run1.sor/./"
  // leaves "/data/run1.sor".
  while (rest.ends_with("/.")) {
    rest.remove_suffix(1);
    strip_trailing_separators(rest);
  }
  const std::size_t slash = rest.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
  // With no usable file name, the bare name goes after the path as given: "" gives
  // "annotations.json", "/" gives "/annotations.json", and "/data/.." gives
  // "/data/../annotations.json".
  if (name.empty() || name == "." || name == "..") {
    std::string path = trace_path;
    if (!path.empty() && !path.ends_with('/')) path += '/';
    return path.append(bare_name);
  }
  if (slash == std::string_view::npos) return std::string(name).append(suffix);
  // Doubled separators before the name collapse to one: "a//b.sor" gives
  // "a/b.sor.annotations.json". For "/run1.sor" the folder is empty, and the added "/" restores
  // the root.
  std::string_view folder = rest.substr(0, slash);
  strip_trailing_separators(folder);
  std::string path(folder);
  if (!path.ends_with('/')) path += '/';
  return path.append(name).append(suffix);
}

bool exists(const std::string& path) {
  struct stat info {};
  // A path holding a NUL would be cut short by c_str, so it counts as absent.
  return path.find('\0') == std::string::npos && ::stat(path.c_str(), &info) == 0;
}

// The legacy file's markers; any failure on this road gives empty lists.
Annotations load_legacy_markers(const std::string& trace_path) {
  const std::string path = legacy_markers_path(trace_path);
  if (!exists(path)) return {};
  auto text = read_whole_file(path, {kSidecarOpenFailed, kSidecarReadFailed}, std::nullopt);
  if (!text || !is_valid_utf8(*text)) return {};
  auto value = parse_strict_json(*text);
  if (!value) return {};
  auto markers = markers_from_json(*value);
  if (!markers) return {};
  return Annotations{std::move(*markers), {}};
}

}  // namespace

std::string annotations_path(const std::string& trace_path) {
  return beside(trace_path, ".annotations.json", "annotations.json");
}

std::string legacy_markers_path(const std::string& trace_path) {
  return beside(trace_path, ".markers.json", "markers.json");
}

Result<Annotations> load_annotations(const std::string& trace_path) {
  const std::string path = annotations_path(trace_path);
  // Any path that stat cannot reach, not only a missing one, falls back to the legacy file; a
  // sidecar that exists but cannot be read or parsed is reported instead.
  if (!exists(path)) return load_legacy_markers(trace_path);
  auto text = read_whole_file(path, {kSidecarOpenFailed, kSidecarReadFailed}, std::nullopt);
  if (!text) return Error(text.error().message());
  if (!is_valid_utf8(*text)) return Error(kSidecarReadFailed);
  auto value = parse_strict_json(*text);
  if (!value) return Error(kSidecarMalformed, value.error().message());
  auto annotations = annotations_from_json(*value);
  if (!annotations) return Error(kSidecarMalformed, annotations.error().message());
  return annotations;
}

Result<void> save_annotations(const std::string& trace_path, const Annotations& annotations) {
  auto text = sidecar_text(annotations);
  if (!text) return std::move(text).error();
  auto written = replace_file(annotations_path(trace_path),
                              std::as_bytes(std::span(text->data(), text->size())),
                              {kSidecarCreateFailed, kSidecarWriteFailed});
  if (!written) return Error(written.error().message());
  return Ok{};
}

}  // namespace traceloom::core
