// Entry points that C code or a thread calls (GTK and WebKit callbacks, the
// command worker, a command run) must not let an exception unwind past them:
// there it ends the process. They catch everything and answer with its text.
#pragma once

#include <optional>
#include <string>

namespace traceloom {

// What the exception being handled stands for, e.g. "out of memory". Call it
// only inside a catch block.
std::string describe_current_exception() noexcept;

// Runs `body`; nothing when it finished, else the text of what it threw.
template <typename Body>
std::optional<std::string> run_catching(Body&& body) noexcept {
  try {
    body();
    return std::nullopt;
  } catch (...) {
    return describe_current_exception();
  }
}

}  // namespace traceloom
