// Costs of the native core's replies: opening each corpus file and building
// its summary reply, its record's reply alone, the page's bulk data through
// the command replies (summary and record) against the lean bodies that stand
// for them (samples as bytes, record without bulk arrays), and for a long synthetic trace
// the streamed summary reply against the same reply through the one reply
// writer and against formatting its doubles alone (the reply should cost at
// most twice that); the pairing of a table's traces, which compares every
// two of them; and the two-ended analysis of each fibre of the cable sample.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "src/core/bidirectional.h"
#include "src/core/commands.h"
#include "src/core/trace_data.h"
#include "src/core/trace_pairing.h"
#include "support/json_text.h"
#include "tests/helpers/sor_builder.h"
#include "tests/helpers/test_support.h"

namespace {

using traceloom::core::OpenedTraces;

// Swallows the "Opening" lines.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};
NullBuffer null_buffer;
std::ostream null_log(&null_buffer);

void open_and_summarise(benchmark::State& state, const std::string& path) {
  const nlohmann::json args = {{"path", path}};
  std::size_t bytes = 0;
  for (auto _ : state) {
    OpenedTraces traces(null_log);
    auto opened = traceloom::core::run_command(traces, "open_sorfile", args);
    auto reply = traceloom::core::run_command(traces, "get_summary", args);
    if (!opened || !reply) state.SkipWithError("corpus file did not open");
    bytes = reply ? reply->size() : 0;
    benchmark::DoNotOptimize(reply);
  }
  state.counters["reply_bytes"] = static_cast<double>(bytes);
}

void record_reply(benchmark::State& state, const std::string& path) {
  OpenedTraces traces(null_log);
  const nlohmann::json args = {{"path", path}};
  if (!traceloom::core::run_command(traces, "open_sorfile", args)) {
    state.SkipWithError("corpus file did not open");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto reply = traceloom::core::run_command(traces, "get_sorfile", args);
    bytes = reply ? reply->size() : 0;
    benchmark::DoNotOptimize(reply);
  }
  state.counters["reply_bytes"] = static_cast<double>(bytes);
}

// What the page receives for one opened file, one way or the other: the time
// to build both bodies and their bytes together.
template <typename Bodies>
void data_path(benchmark::State& state, const std::string& path, Bodies bodies) {
  OpenedTraces traces(null_log);
  if (!traces.open_sorfile(path)) {
    state.SkipWithError("corpus file did not open");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto [samples, record] = bodies(traces, path);
    if (!samples || !record) state.SkipWithError("a body failed");
    bytes = samples && record ? samples->size() + record->size() : 0;
    benchmark::DoNotOptimize(samples);
    benchmark::DoNotOptimize(record);
  }
  state.counters["reply_bytes"] = static_cast<double>(bytes);
}

void command_replies(benchmark::State& state, const std::string& path) {
  data_path(state, path, [](OpenedTraces& traces, const std::string& opened) {
    const nlohmann::json args = {{"path", opened}};
    return std::pair(traceloom::core::run_command(traces, "get_summary", args),
                     traceloom::core::run_command(traces, "get_sorfile", args));
  });
}

void lean_bodies(benchmark::State& state, const std::string& path) {
  data_path(state, path, [](OpenedTraces& traces, const std::string& opened) {
    return std::pair(traceloom::core::samples_body(traces, opened), traceloom::core::lean_record_body(traces, opened));
  });
}

constexpr std::size_t kSyntheticSamples = 256 * 1024;

// A trace of 256k samples with varied levels, written once to a scratch folder.
const std::string& synthetic_trace_path() {
  static traceloom::testing::ScratchFolder folder;
  static const std::string path = [] {
    traceloom::testing::TraceFile trace;
    std::vector<std::uint16_t> samples(kSyntheticSamples);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<std::uint16_t>(20000 + (i * 7919) % 30000);
    }
    trace.groups = {{1000, std::move(samples)}};
    const std::string written = folder / "synthetic.sor";
    traceloom::testing::write_file(written, trace.bytes());
    return written;
  }();
  return path;
}

// The synthetic trace's summary as opening it stores it.
traceloom::Result<traceloom::core::OtdrDataSummary> synthetic_summary() {
  OpenedTraces traces(null_log);
  if (auto opened = traces.open_sorfile(synthetic_trace_path()); !opened) return std::move(opened).error();
  return traces.get_summary(synthetic_trace_path());
}

void BM_SyntheticSummaryReply(benchmark::State& state) {
  OpenedTraces traces(null_log);
  const nlohmann::json args = {{"path", synthetic_trace_path()}};
  if (!traceloom::core::run_command(traces, "open_sorfile", args)) {
    state.SkipWithError("synthetic trace did not open");
    return;
  }
  for (auto _ : state) {
    auto reply = traceloom::core::run_command(traces, "get_summary", args);
    benchmark::DoNotOptimize(reply);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kSyntheticSamples));
}
BENCHMARK(BM_SyntheticSummaryReply)->Unit(benchmark::kMillisecond);

// The same reply built as a JSON value and written by the one reply writer,
// to_json_text: what the summary would cost without its own streamed writer.
void BM_SyntheticSummaryThroughTheReplyWriter(benchmark::State& state) {
  const auto summary = synthetic_summary();
  if (!summary) {
    state.SkipWithError("synthetic trace did not open");
    return;
  }
  for (auto _ : state) {
    nlohmann::json graph = nlohmann::json::array();
    for (const auto& point : summary->graph) graph.push_back({point[0], point[1]});
    std::string reply = traceloom::to_json_text({{"graph", std::move(graph)}});
    benchmark::DoNotOptimize(reply);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kSyntheticSamples));
}
BENCHMARK(BM_SyntheticSummaryThroughTheReplyWriter)->Unit(benchmark::kMillisecond);

void BM_SyntheticDoublesFormattedAlone(benchmark::State& state) {
  const auto summary = synthetic_summary();
  if (!summary) {
    state.SkipWithError("synthetic trace did not open");
    return;
  }
  for (auto _ : state) {
    std::string out;
    out.reserve(summary->graph.size() * 48);
    for (const auto& point : summary->graph) {
      traceloom::append_double(out, point[0]);
      traceloom::append_double(out, point[1]);
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kSyntheticSamples));
}
BENCHMARK(BM_SyntheticDoublesFormattedAlone)->Unit(benchmark::kMillisecond);

// A job of range(0) / 2 fibres, each shot from both ends and named in the
// field convention, listed one direction after the other.
void BM_PairTraces(benchmark::State& state) {
  std::vector<traceloom::core::PairingFacts> traces;
  const auto fibres = static_cast<int>(state.range(0) / 2);
  for (const char* sites : {"ELMMIL", "MILELM"}) {
    for (int fibre = 1; fibre <= fibres; ++fibre) {
      traceloom::core::PairingFacts facts;
      facts.file_name = sites + std::to_string(10000 + fibre).substr(1) + "_1550.sor";
      facts.path = "/job/" + facts.file_name;
      facts.fibre_id = facts.file_name.substr(0, 10);
      facts.location_a = "ELMDALE";
      facts.location_b = "MILLER";
      facts.wavelength_nm = 1550;
      facts.fibre_length_m = 69500 + fibre;
      traces.push_back(std::move(facts));
    }
  }
  for (auto _ : state) {
    auto pairs = traceloom::core::pair_traces(traces, {});
    benchmark::DoNotOptimize(pairs);
  }
}
BENCHMARK(BM_PairTraces)->Arg(48)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

// One fibre of the cable sample shot from both ends, both traces opened and
// plotted beforehand: the analysis alone, as the pair's view asks for it.
void bidirectional_pair(benchmark::State& state, const std::string& fibre) {
  const std::string east = std::string(TRACELOOM_CORPUS_DIR) + "/cable/ELMMIL" + fibre + "_1550.sor";
  const std::string west = std::string(TRACELOOM_CORPUS_DIR) + "/cable/MILELM" + fibre + "_1550.sor";
  OpenedTraces traces(null_log);
  if (!traces.open_sorfile(east) || !traces.open_sorfile(west)) {
    state.SkipWithError("cable trace did not open");
    return;
  }
  for (auto _ : state) {
    auto result = traceloom::core::analyse_opened(traces, east, west, std::nullopt, {});
    if (!result) state.SkipWithError("cable pair was not analysed");
    benchmark::DoNotOptimize(result);
  }
}

void register_corpus_benchmarks() {
  for (const char* fibre : {"0001", "0002", "0003", "0004"}) {
    benchmark::RegisterBenchmark((std::string("BM_BidirectionalCablePair/") + fibre).c_str(), bidirectional_pair,
                                 std::string(fibre))
        ->Unit(benchmark::kMicrosecond);
  }
  for (const auto& entry : std::filesystem::directory_iterator(TRACELOOM_CORPUS_DIR)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.starts_with("rev1_") || name == "README.md") continue;
    benchmark::RegisterBenchmark(("BM_OpenAndSummaryReply/" + name).c_str(), open_and_summarise,
                                 entry.path().string())
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_RecordReply/" + name).c_str(), record_reply, entry.path().string())
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_DataByCommandReplies/" + name).c_str(), command_replies,
                                 entry.path().string())
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_DataByLeanBodies/" + name).c_str(), lean_bodies, entry.path().string())
        ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_corpus_benchmarks();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
