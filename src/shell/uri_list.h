// The files a drop from a file manager names: its "text/uri-list" text read
// into local paths. No GTK here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace traceloom::shell {

// The local paths of the list's file:// URIs, in their order, percent-escapes
// decoded. Comment lines, URIs of other schemes and files on other hosts are
// left out: the app reads local files only.
[[nodiscard]] std::vector<std::string> local_paths_in_uri_list(std::string_view text);

}  // namespace traceloom::shell
