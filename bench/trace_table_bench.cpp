// The traces table of a big job in the window: 576 traces, 288 fibres each
// shot from both ends and named in the field convention, opened once; then
// get_trace_table asked for all of them, first with nothing worked out yet
// and then again with nothing changed, which the page does whenever a trace
// is opened or a setting changes: with the pairs, and with every trace split
// (the rows alone).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "src/core/commands.h"
#include "tests/helpers/sor_builder.h"
#include "tests/helpers/test_support.h"

namespace {

using traceloom::core::OpenedTraces;

constexpr int kFibres = 288;
constexpr std::size_t kSamplesPerTrace = 30000;  // a 70 km trace at 2.5 m per sample

// Swallows the "Opening" lines.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};
NullBuffer null_buffer;
std::ostream null_log(&null_buffer);

// One shot of a 10 km fibre: a launch connector, a splice and the fibre end,
// the splice where `splice_time` puts it.
std::string shot(std::int32_t splice_time) {
  traceloom::testing::TraceFile file;
  file.nominal_wavelength = 1550;
  file.key_events = {{.time = 0, .loss = 250, .reflectance = -50000, .code = "1F9999"},
                     {.time = splice_time, .loss = 100},
                     {.time = 489674, .reflectance = -60000, .code = "1E9999", .end_to_end_loss = 3000,
                      .optical_return_loss = 40000}};
  std::vector<std::uint16_t> samples(kSamplesPerTrace);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint16_t>(20000 + i);
  file.groups = {{1000, std::move(samples)}};
  return file.bytes();
}

// The job's paths, written once: ELMMILnnnn then MILELMnnnn.
const nlohmann::json& job_paths() {
  static traceloom::testing::ScratchFolder folder;
  static const nlohmann::json paths = [] {
    const std::string east = shot(195870);
    const std::string west = shot(293804);
    nlohmann::json written = nlohmann::json::array();
    for (const char* sites : {"ELMMIL", "MILELM"}) {
      for (int fibre = 1; fibre <= kFibres; ++fibre) {
        const std::string path = folder / (sites + std::to_string(10000 + fibre).substr(1) + "_1550.sor");
        traceloom::testing::write_file(path, std::string(sites) == "ELMMIL" ? east : west);
        written.push_back(path);
      }
    }
    return written;
  }();
  return paths;
}

bool open_job(OpenedTraces& traces) {
  for (const auto& path : job_paths()) {
    if (!traceloom::core::run_command(traces, "open_sorfile", {{"path", path}})) return false;
  }
  return true;
}

const nlohmann::json kTableArgs = {{"launch_cord_m", 0}, {"loss_threshold_db", 0.05}};

nlohmann::json table_args() {
  nlohmann::json args = kTableArgs;
  args["paths"] = job_paths();
  return args;
}

void BM_TraceTableFirstAsked(benchmark::State& state) {
  const nlohmann::json args = table_args();
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    OpenedTraces traces(null_log);
    if (!open_job(traces)) state.SkipWithError("a trace did not open");
    state.ResumeTiming();
    auto reply = traceloom::core::run_command(traces, "get_trace_table", args);
    bytes = reply ? reply->size() : 0;
    benchmark::DoNotOptimize(reply);
  }
  state.counters["reply_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TraceTableFirstAsked)->Unit(benchmark::kMillisecond);

// Asked again with nothing changed; `split` leaves every trace alone, which
// shows the rows' share.
void table_asked_again(benchmark::State& state, bool split) {
  OpenedTraces traces(null_log);
  if (!open_job(traces)) {
    state.SkipWithError("a trace did not open");
    return;
  }
  nlohmann::json args = table_args();
  if (split) args["unpaired"] = job_paths();
  if (!traceloom::core::run_command(traces, "get_trace_table", args)) state.SkipWithError("the table failed");
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto reply = traceloom::core::run_command(traces, "get_trace_table", args);
    bytes = reply ? reply->size() : 0;
    benchmark::DoNotOptimize(reply);
  }
  state.counters["reply_bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(table_asked_again, pairs, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(table_asked_again, every_trace_alone, true)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
