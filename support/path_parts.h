// The two parts of a path around its last '/', as the files written beside a
// target need them.
#pragma once

#include <string>

namespace traceloom {

// The folder the path's last component is in: "." for a bare name, "/" for a
// name right under the root.
[[nodiscard]] std::string parent_folder(const std::string& path);

// The path's last component: everything after its last '/'.
[[nodiscard]] std::string file_name(const std::string& path);

// How the name of a hidden temporary file beside `path` begins, before it
// takes `path`'s place: "." + the name + ".". Only the name's first 200 bytes
// are repeated, so that the decorations after them stay within the file
// system's 255-byte names.
[[nodiscard]] std::string temporary_name_prefix(const std::string& path);

}  // namespace traceloom
