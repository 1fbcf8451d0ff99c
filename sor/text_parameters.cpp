// The general and supplier parameters blocks: texts that describe the
// measurement and the instrument.
#include "sor/block_decoders.h"
#include "sor/field_reader.h"

namespace traceloom::sor {

Result<GeneralParametersBlock> general_parameters_block(Reader block) {
  // The name prefix is optional. When the block's bytes begin with "GenParams" and a NUL, they are
  // skipped; otherwise the first field is read from the block's first byte.
  block.skip_prefix("GenParams");
  GeneralParametersBlock p;
  FieldReader f(block);
  // Fields are read in the order they are stored, so reordering these calls would decode each
  // field from another field's bytes.
  f.fixed_text(p.language_code, 2, "language_code");
  f.terminated_text(p.cable_id, "cable_id");
  f.terminated_text(p.fiber_id, "fiber_id");
  f.number(p.fiber_type, "fiber_type");
  f.number(p.nominal_wavelength, "nominal_wavelength");
  f.terminated_text(p.originating_location, "originating_location");
  f.terminated_text(p.terminating_location, "terminating_location");
  f.terminated_text(p.cable_code, "cable_code");
  f.fixed_text(p.current_data_flag, 2, "current_data_flag");
  f.number(p.user_offset, "user_offset");
  f.number(p.user_offset_distance, "user_offset_distance");
  // The field is named "operator", the key the JSON form uses, though it lands in operator_.
  f.terminated_text(p.operator_, "operator");
  f.terminated_text(p.comment, "comment");
  return std::move(f).finish(std::move(p));
}

Result<SupplierParametersBlock> supplier_parameters_block(Reader block) {
  // Uses the same optional prefix as above, here "SupParams".
  block.skip_prefix("SupParams");
  SupplierParametersBlock p;
  FieldReader f(block);
  f.terminated_text(p.supplier_name, "supplier_name");
  f.terminated_text(p.otdr_mainframe_id, "otdr_mainframe_id");
  f.terminated_text(p.otdr_mainframe_sn, "otdr_mainframe_sn");
  f.terminated_text(p.optical_module_id, "optical_module_id");
  f.terminated_text(p.optical_module_sn, "optical_module_sn");
  f.terminated_text(p.software_revision, "software_revision");
  f.terminated_text(p.other, "other");
  return std::move(f).finish(std::move(p));
}

}  // namespace traceloom::sor
