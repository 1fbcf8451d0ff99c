// The worst case of lining up one fibre shot from both ends: two traces at
// the decoder's limits (the most key events and samples a file may hold) and
// a tolerance so wide that every event of one is a candidate for every event
// of the other. The analysis runs in a child of its own, after both traces are
// opened, so that its time and the peak resident size it adds are its alone.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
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

using traceloom::testing::EventValues;
using traceloom::testing::ScratchFolder;
using traceloom::testing::TraceFile;

std::string trace_at_the_limits() {
  TraceFile trace;
  trace.nominal_wavelength = 1550;
  trace.groups = {{1000, std::vector<std::uint16_t>(traceloom::sor::kMaxSamples, 45535)}};
  for (std::size_t i = 0; i < traceloom::sor::kMaxKeyEvents; ++i) {
    EventValues event;
    event.time = static_cast<std::int32_t>(1000 * (i + 1));
    event.loss = 100;
    event.code = i % 2 == 0 ? "0F9999" : "1F9999";
    trace.key_events.push_back(event);
  }
  return trace.bytes();
}

struct Outcome {
  std::size_t peak_kib = 0;
  double seconds = 0;
};

// The peak resident size of a child that runs `body` and how long the child
// took; a zero peak when it fails.
Outcome run_in_child(const std::function<bool()>& body) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body() ? 0 : 1);
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return {static_cast<std::size_t>(usage.ru_maxrss), seconds};
}

bool open_both(traceloom::core::OpenedTraces& traces, const std::string& a, const std::string& b) {
  for (const std::string& path : {a, b}) {
    if (!traceloom::core::run_command(traces, "open_sorfile", {{"path", path}})) {
      std::fprintf(stderr, "%s did not open\n", path.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main() {
  ScratchFolder folder;
  const std::string a = folder / "a.sor";
  const std::string b = folder / "b.sor";
  const std::string bytes = trace_at_the_limits();
  traceloom::testing::write_file(a, bytes);
  traceloom::testing::write_file(b, bytes);

  const Outcome opened = run_in_child([&] {
    std::ostringstream log;
    traceloom::core::OpenedTraces traces(log);
    return open_both(traces, a, b);
  });
  const Outcome analysed = run_in_child([&] {
    std::ostringstream log;
    traceloom::core::OpenedTraces traces(log);
    if (!open_both(traces, a, b)) return false;
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpu_start = std::clock();
    auto reply = traceloom::core::run_command(traces, "analyse_bidirectional",
                                              {{"path_a", a}, {"path_b", b}, {"tolerance_m", 1e9}});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu_seconds = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    if (!reply) {
      std::fprintf(stderr, "analyse_bidirectional failed: %s\n", reply.error().message().c_str());
      return false;
    }
    // On a shared machine the processor time tells the analysis's own cost.
    std::printf("analyse_bidirectional, %zu key events and %zu samples each: %.3f s (%.3f s of processor), "
                "reply %zu bytes\n",
                traceloom::sor::kMaxKeyEvents, traceloom::sor::kMaxSamples, seconds, cpu_seconds, reply->size());
    std::fflush(stdout);  // the child ends without flushing
    return true;
  });
  if (opened.peak_kib == 0 || analysed.peak_kib == 0) return 1;
  std::printf("peak RSS: %zu KiB with both traces opened, %zu KiB analysed too (+%zu KiB)\n", opened.peak_kib,
              analysed.peak_kib, analysed.peak_kib - std::min(analysed.peak_kib, opened.peak_kib));
  return 0;
}
