// The fixed parameters block: acquisition settings of the trace.
#include "sor/block_decoders.h"
#include "sor/field_reader.h"

namespace traceloom::sor {

// Fields are read strictly in file order: after the first failed read every later read does
// nothing, and finish returns that failure tagged with the field's name. Bytes left unread at the
// block's end are ignored.
Result<FixedParametersBlock> fixed_parameters_block(Reader block) {
  block.skip_prefix("FxdParams");
  FixedParametersBlock p;
  FieldReader f(block);
  f.number(p.date_time_stamp, "date_time_stamp");
  // Exactly two bytes of text, with no terminator.
  f.fixed_text(p.units_of_distance, 2, "units_of_distance");
  f.number(p.actual_wavelength, "actual_wavelength");
  f.number(p.acquisition_offset, "acquisition_offset");
  f.number(p.acquisition_offset_distance, "acquisition_offset_distance");
  // This count sizes all three lists below and must be read first. A negative count makes the
  // first list fail, and the failure then stops every later read. With a count of 2, the block
  // holds two pulse widths, then two spacings, then two point counts.
  f.number(p.total_n_pulse_widths_used, "total_n_pulse_widths_used");
  // The three per-pulse-width lists follow one another, not interleaved.
  f.list(p.pulse_widths_used, p.total_n_pulse_widths_used, "pulse_widths_used");
  f.list(p.data_spacing, p.total_n_pulse_widths_used, "data_spacing");
  f.list(p.n_data_points_for_pulse_widths_used, p.total_n_pulse_widths_used,
         "n_data_points_for_pulse_widths_used");
  f.number(p.group_index, "group_index");
  f.number(p.backscatter_coefficient, "backscatter_coefficient");
  f.number(p.number_of_averages, "number_of_averages");
  f.number(p.averaging_time, "averaging_time");
  f.number(p.acquisition_range, "acquisition_range");
  f.number(p.acquisition_range_distance, "acquisition_range_distance");
  f.number(p.front_panel_offset, "front_panel_offset");
  f.number(p.noise_floor_level, "noise_floor_level");
  f.number(p.noise_floor_scale_factor, "noise_floor_scale_factor");
  f.number(p.power_offset_first_point, "power_offset_first_point");
  f.number(p.loss_threshold, "loss_threshold");
  f.number(p.reflectance_threshold, "reflectance_threshold");
  f.number(p.end_of_fibre_threshold, "end_of_fibre_threshold");
  // Another two-byte text, read like the units of distance.
  f.fixed_text(p.trace_type, 2, "trace_type");
  f.number(p.window_coordinate_1, "window_coordinate_1");
  f.number(p.window_coordinate_2, "window_coordinate_2");
  f.number(p.window_coordinate_3, "window_coordinate_3");
  f.number(p.window_coordinate_4, "window_coordinate_4");
  return std::move(f).finish(std::move(p));
}

}  // namespace traceloom::sor
