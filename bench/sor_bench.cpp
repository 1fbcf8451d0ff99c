// Decoding each corpus file next to a plain copy of its bytes. Decoding
// should cost at most four copies.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sor/parser.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::byte> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> raw{std::istreambuf_iterator<char>(in), {}};
  const auto bytes = std::as_bytes(std::span(raw));
  return {bytes.begin(), bytes.end()};
}

// The yardstick: what a caller pays to hold its own copy of the file, a new
// list of the bytes each time, allocation included, as decoding allocates its
// record each time.
void copy_bytes(benchmark::State& state, const std::vector<std::byte>& bytes) {
  for (auto _ : state) {
    std::vector<std::byte> copy(bytes);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void parse(benchmark::State& state, const std::vector<std::byte>& bytes) {
  for (auto _ : state) {
    auto file = traceloom::sor::parse_file(bytes);
    if (!file) state.SkipWithError(file.error().detail().c_str());
    benchmark::DoNotOptimize(file);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// Registers the two benchmarks for every revision-2 trace of the corpus.
void register_corpus() {
  std::vector<fs::path> paths;
  for (const auto& entry : fs::directory_iterator(TRACELOOM_CORPUS_DIR)) {
    const std::string ext = entry.path().extension().string();
    const std::string name = entry.path().filename().string();
    if ((ext == ".sor" || ext == ".SOR") && !name.starts_with("rev1_")) paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  for (const fs::path& path : paths) {
    // Each benchmark keeps its own copy of the bytes for the life of the run.
    const auto bytes = std::make_shared<const std::vector<std::byte>>(read_file(path));
    const std::string name = path.filename().string();
    benchmark::RegisterBenchmark(("copy/" + name).c_str(), [bytes](benchmark::State& s) { copy_bytes(s, *bytes); });
    benchmark::RegisterBenchmark(("parse_file/" + name).c_str(), [bytes](benchmark::State& s) { parse(s, *bytes); });
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  register_corpus();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
