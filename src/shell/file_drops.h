// Files and folders dragged from another application (a file manager) onto
// the page's view. Such drags are taken before the view's own drag handling,
// so WebKit neither navigates to a dropped file nor offers it to the page as
// an HTML drop; drags that start inside the page keep their usual handling.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

namespace traceloom::shell {

struct FileDropHandlers {
  // Files are dragged over the view (true), or no longer (false: the drag
  // left, was cancelled or dropped).
  std::function<void(bool over)> drag;
  // The local paths dropped, in the order the source gave them; never empty.
  std::function<void(std::vector<std::string> paths)> drop;
};

// Takes file drags on `view` for as long as it exists.
void accept_file_drops(WebKitWebView* view, FileDropHandlers handlers);

}  // namespace traceloom::shell
