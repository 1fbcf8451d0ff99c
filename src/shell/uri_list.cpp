/*
 * Turns a text/uri-list into local paths with GLib. The list is split into URIs with comment lines
 * dropped, and each file URI is decoded to a filename plus a host, which must be this machine.
 */
#include "src/shell/uri_list.h"

#include <glib.h>

#include <string>

#include "src/shell/gobject_ptr.h"

namespace traceloom::shell {
namespace {

struct StrvFree {
  void operator()(gchar** strings) const { g_strfreev(strings); }
};

bool is_this_host(const char* host) {
  return host == nullptr || *host == '\0' || g_ascii_strcasecmp(host, "localhost") == 0 ||
         g_strcmp0(host, g_get_host_name()) == 0;
}

}  // namespace

std::vector<std::string> local_paths_in_uri_list(std::string_view text) {
  std::vector<std::string> paths;
  const std::string list(text);
  std::unique_ptr<gchar*, StrvFree> uris(g_uri_list_extract_uris(list.c_str()));
  for (gchar** uri = uris.get(); *uri; ++uri) {
    gchar* host = nullptr;
    GCharPtr path(g_filename_from_uri(*uri, &host, nullptr));
    GCharPtr owned_host(host);
    if (path && is_this_host(host)) paths.emplace_back(path.get());
  }
  return paths;
}

}  // namespace traceloom::shell
