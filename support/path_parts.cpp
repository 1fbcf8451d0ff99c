/*
 * Paths are split only at their last '/'. A trailing slash therefore gives an empty name, and the
 * parent drops that slash: "a/b/" gives "a/b" and "".
 */
#include "support/path_parts.h"

#include <cstddef>

namespace traceloom {
namespace {

constexpr std::size_t kNameKeptInTemporary = 200;

}  // namespace

std::string parent_folder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // "/x" keeps the root as its folder instead of an empty string.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string file_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string temporary_name_prefix(const std::string& path) {
  return "." + file_name(path).substr(0, kNameKeptInTemporary) + ".";
}

}  // namespace traceloom
