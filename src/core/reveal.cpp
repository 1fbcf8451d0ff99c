#include "src/core/reveal.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <thread>

#include "support/os_error.h"

extern char** environ;

namespace traceloom::core {
namespace {

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == '_' || c == '~';
}

std::string absolute_path(const std::string& path) {
  if (path.starts_with('/')) return path;
  std::error_code ignored;
  const std::filesystem::path folder = std::filesystem::current_path(ignored);
  // When the current folder cannot be learnt, current_path leaves an empty path, so a relative
  // path is rooted at "/": "a.sor" gives "/a.sor".
  if (folder.empty()) return "/" + path;
  return (folder / path).string();
}

}  // namespace

std::string file_uri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : absolute_path(path)) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_unreserved(byte) || byte == '/') {
      uri += c;
    } else {
      uri += '%';
      // High nibble, then low: a space (0x20) becomes "%20".
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xF];
    }
  }
  return uri;
}

std::vector<std::string> reveal_command(const std::string& path) {
  return {"dbus-send",
          "--session",
          "--dest=org.freedesktop.FileManager1",
          "--type=method_call",
          "/org/freedesktop/FileManager1",
          "org.freedesktop.FileManager1.ShowItems",
          "array:string:" + file_uri(path),
          "string:"};
}

Result<void> reveal_in_finder(const std::string& path) {
  const std::vector<std::string> command = reveal_command(path);
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // Started directly, never through a shell: the path cannot become a command.
  pid_t child = 0;
  // posix_spawnp searches PATH for "dbus-send" and returns an error number rather than setting
  // errno.
  const int error = ::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
  if (error != 0) return Error("Failed to reveal in Finder: " + describe_os_error(error));

  // Nobody waits for the request, but its exit must still be collected.
  std::thread([child] {
    int status = 0;
    // Retries only while a signal interrupts the wait; any other failure ends the loop.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return Ok{};
}

}  // namespace traceloom::core
