// How closely the least-squares measurement reproduces the instruments' own
// figures: every key event an instrument measured by least squares ("LS",
// with marker windows) is measured again on its own trace with its own
// markers, and the difference from the loss the instrument stored is printed
// per maker (the supplier named in the trace): the count, the median and the
// worst |Δ|, then the worst events with the samples in their shorter window.
// Windows that cannot be measured are listed with the reason.
//   least_squares_agreement [FOLDER...]   (default: the test corpus)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "src/core/least_squares_loss.h"
#include "src/core/opened_traces.h"
#include "src/core/summary.h"
#include "src/core/trace_files.h"

namespace {

using namespace traceloom::core;

struct Agreement {
  std::string file;
  int event = 0;
  double stored_db = 0;
  double measured_db = 0;
  std::size_t fewest_samples = 0;  // in the shorter of the two fitted windows

  double difference() const { return std::abs(measured_db - stored_db); }
};

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "(unnamed)";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::size_t samples_in(const FibreSpan& span, double step_m) {
  return static_cast<std::size_t>(std::floor(span.to_m / step_m + 1e-6) - std::ceil(span.from_m / step_m - 1e-6) + 1);
}

// Measures every LS event of the trace at `path` into `by_maker`; prints why a
// file or an event could not be.
void measure_file(const std::string& path, std::map<std::string, std::vector<Agreement>>& by_maker) {
  const auto record = read_trace_record(path);
  if (!record) return;  // revision-1 files and others the decoder refuses
  const auto summary = build_summary(*record);
  const auto trace = summary ? loss_trace(*record, *summary) : traceloom::Result<LossTrace>(summary.error());
  if (!trace) {
    std::printf("  %s: %s\n", path.c_str(), trace.error().message().c_str());
    return;
  }
  const std::string maker = record->supplier_parameters ? trimmed(record->supplier_parameters->supplier_name)
                                                        : "(unnamed)";
  for (const auto& event : record->key_events->key_events) {
    const auto windows = marker_windows(event, record->fixed_parameters->group_index);
    if (event.loss_measurement_technique != "LS" || !windows) continue;
    const auto measured = measure_loss(*trace, *windows);
    if (!measured) {
      std::printf("  %s event %d: %s\n", path.c_str(), event.event_number, measured.error().message().c_str());
      continue;
    }
    by_maker[maker].push_back({path, event.event_number, event.event_loss / 1000.0, measured->loss_db,
                               std::min(samples_in(measured->before, summary->step),
                                        samples_in(measured->after, summary->step))});
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> folders(argv + 1, argv + argc);
  if (folders.empty()) folders.emplace_back(TRACELOOM_CORPUS_DIR);
  std::map<std::string, std::vector<Agreement>> by_maker;
  for (const std::string& folder : folders) {
    for (const std::string& path : sor_files_in(folder)) measure_file(path, by_maker);
  }
  std::printf("%-12s %6s %10s %10s\n", "maker", "events", "median", "worst");
  for (auto& [maker, events] : by_maker) {
    std::sort(events.begin(), events.end(),
              [](const Agreement& x, const Agreement& y) { return x.difference() < y.difference(); });
    const std::size_t middle = events.size() / 2;
    const double median = events.size() % 2 == 1 ? events[middle].difference()
                                                 : (events[middle - 1].difference() + events[middle].difference()) / 2;
    std::printf("%-12s %6zu %10.4f %10.4f\n", maker.c_str(), events.size(), median, events.back().difference());
  }
  for (const auto& [maker, events] : by_maker) {
    std::printf("\nworst of %s (file, event, stored dB, measured dB, |delta| dB, samples in the shorter window):\n",
                maker.c_str());
    for (std::size_t i = events.size(); i > 0 && i + 5 > events.size(); --i) {
      const Agreement& worst = events[i - 1];
      std::printf("  %s  event %d  %.3f  %.4f  %.4f  %zu\n", worst.file.c_str(), worst.event, worst.stored_db,
                  worst.measured_db, worst.difference(), worst.fewest_samples);
    }
  }
  return 0;
}
