// The data points block: the trace's samples, in groups with their own scale
// factor, kept exactly as stored.
#include "sor/block_decoders.h"
#include "sor/field_reader.h"

namespace traceloom::sor {

// Reads the group's sample count and scale factor, then exactly that many samples. The cap is
// tested only for a positive count that read without failure: a negative count passes here and is
// refused by the list read, before any sample is read.
Result<DataPointsAtScaleFactor> data_points_at_scale_factor(Reader& rest, std::size_t samples_allowed) {
  DataPointsAtScaleFactor group;
  FieldReader f(rest);
  f.number(group.n_points, "n_points");
  f.number(group.scale_factor, "scale_factor");
  if (!f.failed() && group.n_points > 0 && static_cast<std::size_t>(group.n_points) > samples_allowed) {
    return unparsable("a group of " + std::to_string(group.n_points) + " samples passes the " +
                          std::to_string(kMaxSamples) + " samples a file may hold",
                      rest.offset())
        .with_context("n_points");
  }
  // The group's own count alone decides how many samples follow.
  f.list(group.data, group.n_points, "data");
  return std::move(f).finish(std::move(group));
}

// Drops the block's own name and NUL when present, then reads the total point count and the number
// of scale-factor groups; the groups follow one after another from where those counts end.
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
  // One sample budget is shared by all groups: each group is checked against what earlier groups
  // left. For example, after a first group of 300 samples, the next may state at most kMaxSamples
  // minus 300. Since every group was checked against the budget, the subtraction never wraps.
  std::size_t samples_allowed = kMaxSamples;
  for (int i = 0; i < groups; ++i) {
    auto group = data_points_at_scale_factor(block, samples_allowed);
    if (!group) return std::move(group).error().with_context("scale factor group " + std::to_string(i));
    samples_allowed -= group->data.size();
    points.scale_factors.push_back(std::move(*group));
  }
  return points;
}

}  // namespace traceloom::sor
