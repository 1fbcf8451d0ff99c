/*
 * Checks the JSON form that record_json gives a parsed SOR record: which members each object has,
 * that absent blocks come out as null, how signed and unsigned numbers are written, that vendor
 * bytes become a plain number array, and that keys are written in ascending byte order. Records
 * are either built as bytes with SorBuilder and parsed, or filled in by hand as SORFile values. A
 * last test runs every decodable file of the trace corpus through record_json.
 */
#include "src/core/record_json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <span>

#include "sor/parser.h"
#include "tests/helpers/sor_builder.h"
#include "tests/helpers/test_support.h"

namespace {

using nlohmann::json;
using traceloom::testing::Bytes;
using traceloom::testing::parse;
using traceloom::testing::SorBuilder;

// Collects an object's top-level keys into a set, so a comparison ignores their order and looks
// only at which names are present.
std::set<std::string> keys_of(const json& object) {
  std::set<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.insert(key);
  return keys;
}

// A file with one block of every kind.
traceloom::sor::SORFile full_record() {
  // Builds one block of each kind so that every indexed lookup in the tests below finds an
  // element. The data points are three values, 0, 1 and 65535, in one group with scale factor -1.
  // The vendor block holds two bytes, 0 and 255, after its name. The link block is four zero
  // bytes.
  auto got = parse(SorBuilder()
                       .block("GenParams", traceloom::testing::prefixed("GenParams", traceloom::testing::general_parameters_content()))
                       .block("SupParams", traceloom::testing::supplier_parameters_content())
                       .block("FxdParams", traceloom::testing::fixed_parameters_content({{10, 20000, 3}}))
                       .block("KeyEvents", traceloom::testing::key_events_content(1))
                       .block("LnkParams", Bytes().zeros(4))
                       .block("DataPts", traceloom::testing::data_points_content(3, {{-1, {0, 1, 65535}}}))
                       .block("Vendor", Bytes().text("Vendor").hex({0, 255}))
                       .block("Cksum", Bytes().hex({0xFF, 0xFF}))
                       .build());
  // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions that
  // return void.
  EXPECT_TRUE(got) << got.error().detail();
  return *got;
}

// The bytes form a map block alone: "Map", revision 200, size 12 and count 1. No block info
// entries follow. Every block member is still written, as null or as an empty array, so the JSON
// shape does not depend on which blocks a file has.
TEST(RecordJson, EmptyRecordHasEveryMemberAsNullOrEmpty) {
  auto got = parse(Bytes().text("Map").u16(200).i32(12).i16(1));
  ASSERT_TRUE(got);
  EXPECT_EQ(traceloom::core::record_json(*got).dump(),
            R"({"checksum":null,"data_points":null,"fixed_parameters":null,"general_parameters":null,)"
            R"("key_events":null,"link_parameters":null,)"
            R"("map":{"block_count":1,"block_info":[],"block_size":12,"revision_number":200},)"
            R"("proprietary_blocks":[],"supplier_parameters":null})");
}

// Compares key sets exactly, so a member that is missing or added in record_json fails the case
// that SCOPED_TRACE names. The last key event has the common members plus six end-to-end and
// optical return loss members.
TEST(RecordJson, EveryRecordHasExactlyItsMembers) {
  const json j = traceloom::core::record_json(full_record());
  const std::set<std::string> common = {"event_number", "event_propogation_time",
                                        "attenuation_coefficient_lead_in_fiber", "event_loss",
                                        "event_reflectance", "event_code", "loss_measurement_technique",
                                        "marker_location_1", "marker_location_2", "marker_location_3",
                                        "marker_location_4", "marker_location_5", "comment"};
  std::set<std::string> last = common;
  last.insert({"end_to_end_loss", "end_to_end_marker_position_1", "end_to_end_marker_position_2",
               "optical_return_loss", "optical_return_loss_marker_position_1",
               "optical_return_loss_marker_position_2"});
  struct Case {
    const char* name;
    json object;
    std::set<std::string> keys;
  };
  const Case cases[] = {
      {"SORFile", j,
       {"map", "general_parameters", "supplier_parameters", "fixed_parameters", "key_events", "link_parameters",
        "data_points", "proprietary_blocks", "checksum"}},
      {"MapBlock", j["map"], {"revision_number", "block_size", "block_count", "block_info"}},
      {"BlockInfo", j["map"]["block_info"][0], {"identifier", "revision_number", "size"}},
      {"GeneralParametersBlock", j["general_parameters"],
       {"language_code", "cable_id", "fiber_id", "fiber_type", "nominal_wavelength", "originating_location",
        "terminating_location", "cable_code", "current_data_flag", "user_offset", "user_offset_distance",
        "operator", "comment"}},
      {"SupplierParametersBlock", j["supplier_parameters"],
       {"supplier_name", "otdr_mainframe_id", "otdr_mainframe_sn", "optical_module_id", "optical_module_sn",
        "software_revision", "other"}},
      {"FixedParametersBlock", j["fixed_parameters"],
       {"date_time_stamp", "units_of_distance", "actual_wavelength", "acquisition_offset",
        "acquisition_offset_distance", "total_n_pulse_widths_used", "pulse_widths_used", "data_spacing",
        "n_data_points_for_pulse_widths_used", "group_index", "backscatter_coefficient", "number_of_averages",
        "averaging_time", "acquisition_range", "acquisition_range_distance", "front_panel_offset",
        "noise_floor_level", "noise_floor_scale_factor", "power_offset_first_point", "loss_threshold",
        "reflectance_threshold", "end_of_fibre_threshold", "trace_type", "window_coordinate_1",
        "window_coordinate_2", "window_coordinate_3", "window_coordinate_4"}},
      {"KeyEvents", j["key_events"], {"number_of_key_events", "key_events", "last_key_event"}},
      {"KeyEvent", j["key_events"]["key_events"][0], common},
      {"LastKeyEvent", j["key_events"]["last_key_event"], last},
      {"DataPoints", j["data_points"], {"number_of_data_points", "total_number_scale_factors_used", "scale_factors"}},
      {"DataPointsAtScaleFactor", j["data_points"]["scale_factors"][0], {"n_points", "scale_factor", "data"}},
      {"ProprietaryBlock", j["proprietary_blocks"][0], {"header", "data"}},
      {"ChecksumBlock", j["checksum"], {"checksum"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keys_of(c.object), c.keys);
  }
}

// Even though full_record has a four-byte link block, the member comes out as null.
TEST(RecordJson, LinkParametersAreNullEvenWithALinkBlock) {
  const json j = traceloom::core::record_json(full_record());
  ASSERT_TRUE(j.contains("link_parameters"));
  EXPECT_TRUE(j["link_parameters"].is_null());
}

// Two 0xFF bytes in the checksum block come out as -1, so the checksum is written as a signed
// value. Data points keep 65535, so they are written as unsigned values. Each fragment is searched
// for in the whole dump, and the failing one is printed.
TEST(RecordJson, NumbersKeepTheirSignedness) {
  const std::string dump = traceloom::core::record_json(full_record()).dump();
  for (const char* fragment : {R"("checksum":{"checksum":-1})", R"("scale_factor":-1)", R"("data":[0,1,65535])",
                               R"("data":[0,255])", R"("user_offset":-1)", R"("event_loss":-1)",
                               R"("optical_return_loss":65535)", R"("reflectance_threshold":65535)",
                               R"("acquisition_offset":-367)", R"("date_time_stamp":1501847644)"}) {
    EXPECT_NE(dump.find(fragment), std::string::npos) << fragment;
  }
}

// The vendor bytes must be a JSON array of numbers, not nlohmann's binary type, so that dump
// writes them as [0,255].
TEST(RecordJson, VendorDataIsAnArrayOfNumbers) {
  const json j = traceloom::core::record_json(full_record());
  const json& data = j["proprietary_blocks"][0]["data"];
  ASSERT_TRUE(data.is_array());
  EXPECT_FALSE(data.is_binary());
  EXPECT_EQ(data, json({0, 255}));
}

// A default SORFile with one hand-added block info entry. The map still shows block_count 0 beside
// a one-entry block_info, so the counts are copied from the stored fields and never recounted from
// the array.
TEST(RecordJson, KeysAreInAscendingByteOrder) {
  traceloom::sor::SORFile file;
  file.map.block_info.push_back({"Cksum", 200, 8});
  file.fixed_parameters.emplace();
  const std::string dump = traceloom::core::record_json(file).dump();
  EXPECT_EQ(traceloom::core::record_json(file)["map"].dump(),
            R"({"block_count":0,"block_info":[{"identifier":"Cksum","revision_number":200,"size":8}],)"
            R"("block_size":0,"revision_number":0})");
  // Members that the record declares later but that sort earlier come first.
  EXPECT_LT(dump.find(R"("acquisition_offset")"), dump.find(R"("date_time_stamp")"));
  // A default fixed parameters block writes its vectors as empty arrays, which gives these two
  // fragments their exact text.
  EXPECT_LT(dump.find(R"("data_spacing":[])"), dump.find(R"("pulse_widths_used":[])"));
}

// Link parameters are built by hand because a parsed link block gives null. Each landmark field
// gets a distinct value, so the dump shows which JSON key each field lands under.
TEST(RecordJson, DeclaredLinkParametersShape) {
  traceloom::sor::SORFile file;
  traceloom::sor::LinkParameters link;
  link.number_of_landmarks = 1;
  link.landmarks.push_back({-1, "AB", -2, 3, -4, 5, -6, 7, 8, "mt", -9, "note"});
  file.link_parameters = link;
  const json j = traceloom::core::record_json(file)["link_parameters"];
  EXPECT_EQ(j.dump(),
            R"({"landmarks":[{"comment":"note","fiber_correction_factor_lead_in_fiber":-6,"gps_latitude":5,)"
            R"("gps_longitude":-4,"landmark_code":"AB","landmark_location":-2,"landmark_number":-1,)"
            R"("mode_field_diameter_leaving_landmark":-9,"related_event_number":3,)"
            R"("sheath_marker_entering_landmark":7,"sheath_marker_leaving_landmark":8,)"
            R"("units_of_sheath_marks_leaving_landmark":"mt"}],"number_of_landmarks":1})");
}

// Every real trace that decodes has its JSON form.
TEST(RecordJson, EveryDecodedCorpusFileIsAnObject) {
  // TRACELOOM_CORPUS_DIR comes from the build. The README and the rev1_ files are skipped. The
  // ASSERTs stop the walk at the first file that cannot be read or parsed.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TRACELOOM_CORPUS_DIR)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name == "README.md" || name.starts_with("rev1_")) continue;
    SCOPED_TRACE(name);
    const auto bytes = traceloom::testing::read_file(entry.path().string());
    ASSERT_TRUE(bytes);
    // std::as_bytes views the read bytes as a span of std::byte, which is what parse_file takes.
    auto file = traceloom::sor::parse_file(std::as_bytes(std::span(bytes->data(), bytes->size())));
    ASSERT_TRUE(file) << file.error().detail();
    EXPECT_TRUE(traceloom::core::record_json(*file).is_object());
  }
}

}  // namespace
