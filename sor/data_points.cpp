// The data points block: the trace's samples, in groups with their own scale
// factor, kept exactly as stored.
#include "sor/field_reader.h"
#include "sor/parser.h"

namespace traceloom::sor {

Result<DataPointsAtScaleFactor> data_points_at_scale_factor(Reader& rest) {
  DataPointsAtScaleFactor group;
  FieldReader f(rest);
  f.number(group.n_points, "n_points");
  f.number(group.scale_factor, "scale_factor");
  // The group's own count alone decides how many samples follow.
  f.list(group.data, group.n_points, "data");
  return std::move(f).finish(std::move(group));
}

Result<DataPoints> data_points_block(Reader block) {
  block.skip_prefix("DataPts");
  DataPoints points;
  FieldReader f(block);
  f.number(points.number_of_data_points, "number_of_data_points");
  f.number(points.total_number_scale_factors_used, "total_number_scale_factors_used");
  if (f.failed()) return std::move(f).error();

  const std::int16_t groups = points.total_number_scale_factors_used;
  if (groups < 0) {
    return negative_count(groups, block.offset()).with_context("total_number_scale_factors_used");
  }
  reserve_bounded(points.scale_factors, static_cast<std::size_t>(groups));
  for (int i = 0; i < groups; ++i) {
    auto group = data_points_at_scale_factor(block);
    if (!group) return std::move(group).error().with_context("scale factor group " + std::to_string(i));
    points.scale_factors.push_back(std::move(*group));
  }
  return points;
}

}  // namespace traceloom::sor
