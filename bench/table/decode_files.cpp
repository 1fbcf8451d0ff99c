// The decoder's own rate over a folder of trace files: every SOR file inside
// is read and decoded, in the order `traceloom-cli table` takes them, and
// nothing is written. It is the ceiling the table's rate is measured against.
//   decode_files FOLDER
#include <chrono>
#include <cstddef>
#include <iostream>
#include <span>
#include <string>

#include "sor/parser.h"
#include "src/core/opened_traces.h"
#include "src/core/trace_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: decode_files FOLDER\n";
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  std::size_t files = 0;
  std::size_t decoded = 0;
  std::size_t bytes_read = 0;
  for (const std::string& path : traceloom::core::sor_files_in(argv[1])) {
    ++files;
    const auto bytes = traceloom::core::read_trace_file(path);
    if (!bytes) continue;
    bytes_read += bytes->size();
    if (traceloom::sor::parse_file(std::as_bytes(std::span(bytes->data(), bytes->size())))) ++decoded;
  }
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  std::cout << files << " files (" << decoded << " decoded, " << bytes_read << " bytes) in "
            << seconds.count() << " s\n";
  return 0;
}
