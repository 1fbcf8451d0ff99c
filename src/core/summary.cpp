#include "src/core/summary.h"

#include "support/json_text.h"

namespace traceloom::core {

Result<OtdrDataSummary> build_summary(const sor::SORFile& file) {
  if (!file.data_points || file.data_points->total_number_scale_factors_used != 1 ||
      file.data_points->scale_factors.empty() || !file.fixed_parameters ||
      file.fixed_parameters->data_spacing.empty()) {
    return Error(ErrorKind::unusable, kNotPlottable);
  }
  const double group_index = file.fixed_parameters->group_index;
  // Only the first pulse width's spacing: the time taken by 10000 samples, in 100 ps units.
  const double spacing = file.fixed_parameters->data_spacing.front();
  // Speed in the fibre times the time per sample, in exactly this grouping so
  // the step matches the page's event distances to the last bit.
  const double step = (kSpeedOfLight / (group_index / 100000)) * ((spacing / 1e10) / 10000);

  const sor::DataPointsAtScaleFactor& group = file.data_points->scale_factors.front();
  const double scale_factor = group.scale_factor;
  OtdrDataSummary summary;
  summary.step = step;
  summary.graph.resize(group.data.size());
  for (std::size_t i = 0; i < group.data.size(); ++i) {
    // Stored values count down from full scale: the 16-bit complement is the level.
    const auto complement = static_cast<std::uint16_t>(65535 - group.data[i]);
    summary.graph[i] = {step * static_cast<double>(i), complement / scale_factor};
  }
  return summary;
}

std::string summary_json_text(const OtdrDataSummary& summary) {
  std::string out;
  // Two numbers of at most 24 characters each, a comma and brackets.
  out.reserve(16 + summary.graph.size() * 52);
  out += "{\"graph\":[";
  for (std::size_t i = 0; i < summary.graph.size(); ++i) {
    if (i > 0) out += ',';
    out += '[';
    append_double(out, summary.graph[i][0]);
    out += ',';
    append_double(out, summary.graph[i][1]);
    out += ']';
  }
  out += "]}";
  return out;
}

}  // namespace traceloom::core
