// Worst-case memory of opening one trace file: files at the size limits are
// opened and fetched as the page does (open_sorfile, get_sorfile,
// get_summary, load_annotations, each reply kept until the next is built, as
// the bridge keeps it until sent). Each shape runs in a child of its own, so
// the peak resident size reported is that shape's alone.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "sor/parser.h"
#include "src/core/commands.h"
#include "tests/helpers/sor_builder.h"
#include "tests/helpers/test_support.h"

namespace {

using traceloom::testing::ScratchFolder;
using traceloom::testing::TraceFile;
using traceloom::testing::write_file;

struct Shape {
  const char* name;
  std::function<std::string()> bytes;
};

// The directory and the fixed parameters around the samples and the maker's block.
constexpr std::size_t kFileOverhead = 256;

std::string at_the_limits(std::size_t samples, bool fill_with_vendor_block) {
  TraceFile trace;
  trace.groups = {{1000, std::vector<std::uint16_t>(samples, 45535)}};
  if (fill_with_vendor_block) {
    // The block's own name and a NUL, then its raw bytes.
    trace.vendor_block = std::string("Vendor\0", 7);
    trace.vendor_block.append(traceloom::core::kMaxTraceFileBytes - 2 * samples - kFileOverhead, '\x5a');
  }
  return trace.bytes();
}

// The peak resident size of a child that runs `body`, or 0 when it fails.
std::size_t peak_kib_of_child(const std::function<bool()>& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body() ? 0 : 1);
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
  return static_cast<std::size_t>(usage.ru_maxrss);
}

bool open_and_fetch(const std::string& path) {
  std::ostringstream log;
  traceloom::core::OpenedTraces traces(log);
  const nlohmann::json args = {{"path", path}};
  std::string reply;
  for (const char* command : {"open_sorfile", "get_sorfile", "get_summary", "load_annotations"}) {
    auto answer = traceloom::core::run_command(traces, command, args);
    if (!answer) {
      std::fprintf(stderr, "%s failed: %s\n", command, answer.error().message().c_str());
      return false;
    }
    reply = std::move(*answer);
  }
  return true;
}

}  // namespace

int main() {
  const Shape shapes[] = {
      {"largest real trace (grandway_11.SOR, 79 KB)",
       [] { return *traceloom::testing::read_file(std::string(TRACELOOM_CORPUS_DIR) + "/grandway_11.SOR"); }},
      {"samples at the limit, nothing else", [] { return at_the_limits(traceloom::sor::kMaxSamples, false); }},
      {"a maker's block filling the file", [] { return at_the_limits(3, true); }},
      {"samples at the limit and a maker's block filling the file",
       [] { return at_the_limits(traceloom::sor::kMaxSamples, true); }},
  };
  ScratchFolder folder;
  const std::size_t baseline = peak_kib_of_child([] { return true; });
  std::printf("%-62s %12s %14s\n", "file", "size", "peak RSS");
  std::printf("%-62s %12s %11zu KiB\n", "(a child that opens nothing)", "-", baseline);
  for (const Shape& shape : shapes) {
    const std::string bytes = shape.bytes();
    const std::string path = folder / "trace.sor";
    write_file(path, bytes);
    const std::size_t peak = peak_kib_of_child([&] { return open_and_fetch(path); });
    if (peak == 0) {
      std::printf("%-62s %12zu %14s\n", shape.name, bytes.size(), "failed");
    } else {
      std::printf("%-62s %12zu %11zu KiB\n", shape.name, bytes.size(), peak);
    }
  }
  return 0;
}
