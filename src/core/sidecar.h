// Annotation sidecars: the JSON file beside a trace that keeps its cursors
// and markers, and the older markers-only file still read in its absence.
#pragma once

#include <string>

#include "src/core/annotations.h"
#include "support/result.h"

namespace traceloom::core {

inline constexpr const char* kSidecarOpenFailed = "Failed to open annotations sidecar";
inline constexpr const char* kSidecarReadFailed = "Failed to read annotations sidecar";
inline constexpr const char* kSidecarMalformed = "Annotations sidecar is malformed JSON";
inline constexpr const char* kSidecarCreateFailed = "Failed to create annotations sidecar";
inline constexpr const char* kSidecarWriteFailed = "Failed to write annotations sidecar";

// The trace's file name with ".annotations.json" appended, in the trace's
// folder: /data/run1.sor gives /data/run1.sor.annotations.json, and so does
// /data/run1.sor/. A path without a file name (empty, the root, ending in
// "..") gets "annotations.json" appended instead.
std::string annotations_path(const std::string& trace_path);

// The same rule with ".markers.json": the legacy markers-only file.
std::string legacy_markers_path(const std::string& trace_path);

// The sidecar's annotations. Without a sidecar, the legacy file's markers
// with no cursors; without either (or with an unreadable legacy file), empty
// lists. Errors: kSidecarOpenFailed, kSidecarReadFailed (also for text that is
// not UTF-8, a folder, a device or a pipe), kSidecarMalformed. Never writes
// anything.
Result<Annotations> load_annotations(const std::string& trace_path);

// Replaces the sidecar with `annotations`; the old sidecar survives a write
// that fails at any point. Errors: kSerializeFailed, kSidecarCreateFailed
// (also when no temporary file can be made beside the sidecar: it is then
// left as it was), kSidecarWriteFailed. The legacy file is never touched.
Result<void> save_annotations(const std::string& trace_path, const Annotations& annotations);

}  // namespace traceloom::core
