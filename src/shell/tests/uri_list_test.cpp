/*
 * Checks that local_paths_in_uri_list keeps only local file URIs from a text/uri-list, in their
 * order and with escapes decoded, across a table of named cases.
 */
#include "src/shell/uri_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace traceloom::shell {
namespace {

// Escapes decode to raw bytes, so %E9, which is not valid UTF-8 on its own, stays a single byte.
// Both CRLF and bare LF line ends are read, and the last line needs no line end.
TEST(UriList, LocalFilesOnlyInTheirOrder) {
  const struct {
    const char* name;
    const char* text;
    std::vector<std::string> paths;
  } cases[] = {
      {"OneFile", "file:///t/a.sor\r\n", {"/t/a.sor"}},
      {"SeveralWithFolder", "file:///t/b.sor\r\nfile:///t/folder\r\nfile:///t/a.sor\r\n",
       {"/t/b.sor", "/t/folder", "/t/a.sor"}},
      {"EscapesDecoded", "file:///t/Span%207%20%23%C3%A9.SOR\r\n", {"/t/Span 7 #\xC3\xA9.SOR"}},
      {"NotUtf8Kept", "file:///t/caf%E9.sor\n", {"/t/caf\xE9.sor"}},
      {"LocalhostIsLocal", "file://localhost/t/a.sor\n", {"/t/a.sor"}},
      {"LastLineWithoutEnd", "file:///t/a.sor\r\nfile:///t/b.sor", {"/t/a.sor", "/t/b.sor"}},
      {"CommentsSkipped", "# from the file manager\r\nfile:///t/a.sor\r\n", {"/t/a.sor"}},
      {"OtherSchemesSkipped", "https://example.com/a.sor\r\nsftp://host/t/b.sor\r\nfile:///t/c.sor\r\n", {"/t/c.sor"}},
      {"OtherHostSkipped", "file://elsewhere.example/t/a.sor\r\n", {}},
      {"NotAUri", "/t/a.sor\r\n", {}},
      {"Empty", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(local_paths_in_uri_list(c.text), c.paths);
  }
}

}  // namespace
}  // namespace traceloom::shell
