// Helpers shared by the native tests: scratch folders, whole-file reads and
// writes, work done in a child process, the real trace files.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace traceloom::testing {

// A fresh folder, removed with everything in it at the end of the test.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "traceloom-core-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

  // Names in the folder, sorted: shows stray temporary files.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

 private:
  std::filesystem::path path_;
};

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline mode_t permission_bits(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// Runs `body` in a forked child and returns the text it returned, so that the
// parent can check what happened there. The child is killed after `seconds`:
// a call that blocks gives "killed by signal 14" instead of a hung test.
inline std::string text_from_child(const std::function<std::string()>& body, unsigned seconds = 30) {
  int channel[2];
  if (::pipe(channel) != 0) return "no pipe to a child";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    ::alarm(seconds);
    const std::string text = body();
    for (std::size_t sent = 0; sent < text.size();) {
      const ssize_t count = ::write(channel[1], text.data() + sent, text.size() - sent);
      if (count <= 0) ::_exit(1);
      sent += static_cast<std::size_t>(count);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string text;
  char chunk[4096];
  for (ssize_t count; (count = ::read(channel[0], chunk, sizeof chunk)) > 0;) {
    text.append(chunk, static_cast<std::size_t>(count));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return text;
}

// The same with the child running as the user "nobody" when the tests run as
// root, whom permissions do not bind; `folder` and everything in it are handed
// to that user first.
inline std::string text_from_unprivileged_child(const ScratchFolder& folder,
                                                const std::function<std::string()>& body) {
  if (::geteuid() != 0) return text_from_child(body);
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return "no user nobody";
  const uid_t user = nobody->pw_uid;
  const gid_t group = nobody->pw_gid;
  ::lchown(folder.path().c_str(), user, group);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
    ::lchown(entry.path().c_str(), user, group);
  }
  return text_from_child([&] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0) {
      return std::string("cannot become nobody");
    }
    return body();
  });
}

inline std::string corpus_file(const std::string& name) {
  return std::string(TRACELOOM_CORPUS_DIR) + "/" + name;
}

}  // namespace traceloom::testing
