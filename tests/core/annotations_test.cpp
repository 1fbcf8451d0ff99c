/*
 * Tests reading and writing of the annotations record as JSON. Each table case is parsed with the
 * strict parser and then passed to annotations_from_json, and the test checks either success or
 * the exact error text. Further tests cover integer distances, the legacy bare-array marker form,
 * the indented sidecar layout and its round trip, failure on non-finite numbers, and key order in
 * the compact reply.
 */
#include "src/core/annotations.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/json_text.h"
#include "support/strict_json.h"

namespace traceloom::core {
namespace {

using json = nlohmann::json;

// Reading errors as the page sees them, for values that parse as JSON.
struct ReadCase {
  // Becomes the generated test's name suffix through the instantiation lambda, so it must be a
  // valid gtest name made of letters, digits and underscores.
  const char* name;
  const char* text;
  const char* error;  // nullptr when the value reads
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ReadCase& value, std::ostream* out) { *out << value.name; }

// Each text must pass parse_strict_json, so these cases exercise only annotations_from_json. Error
// strings are compared byte for byte. For example, 9223372036854775808 is 2^63, one past the i64
// maximum, so it is rejected, while -9223372036854775808 is exactly the i64 minimum and reads. A
// whole-valued float such as 1e3 is still refused, and its error shows it as `1000.0`.
const ReadCase kReads[] = {
    {"Empty", "{}", nullptr},
    {"UnknownMembersSkipped", R"({"extra": {"x": null}, "markers": [{"distance_m": 1, "tag": "t", "note": "", "created_at": 5, "colour": null}]})", nullptr},
    {"NotAnObject", "5", "invalid type: integer `5`, expected struct Annotations"},
    {"MarkersNull", R"({"markers": null})", "invalid type: null, expected a sequence"},
    {"CursorsMap", R"({"cursors": {}})", "invalid type: map, expected a sequence"},
    {"MarkerNotObject", R"({"markers": [[1]]})", "invalid type: sequence, expected struct Marker"},
    {"MarkerMissingCreatedAt", R"({"markers": [{"distance_m": 1, "tag": "t", "note": ""}]})", "missing field `created_at`"},
    {"MissingReportedInDeclaredOrder", R"({"markers": [{"created_at": 1}]})", "missing field `distance_m`"},
    {"CreatedAtWithFraction", R"({"markers": [{"distance_m": 1, "tag": "t", "note": "", "created_at": 1747300000.0}]})", "invalid type: floating point `1747300000.0`, expected i64"},
    {"CreatedAtWithExponent", R"({"markers": [{"distance_m": 1, "tag": "t", "note": "", "created_at": 1e3}]})", "invalid type: floating point `1000.0`, expected i64"},
    {"CreatedAtBeyondI64", R"({"markers": [{"distance_m": 1, "tag": "t", "note": "", "created_at": 9223372036854775808}]})", "invalid value: integer `9223372036854775808`, expected i64"},
    {"CreatedAtNegative", R"({"markers": [{"distance_m": 1, "tag": "t", "note": "", "created_at": -9223372036854775808}]})", nullptr},
    {"TagBoolean", R"({"markers": [{"distance_m": 1, "tag": true, "note": "", "created_at": 1}]})", "invalid type: boolean `true`, expected a string"},
    {"NoteNull", R"({"markers": [{"distance_m": 1, "tag": "t", "note": null, "created_at": 1}]})", "invalid type: null, expected a string"},
    {"DistanceString", R"({"cursors": [{"label": "A", "distance_m": "5\n"}]})", "invalid type: string \"5\\n\", expected f64"},
    {"FirstBadMemberInKeyOrder", R"({"cursors": [{"label": 1, "distance_m": null}]})", "invalid type: null, expected f64"},
    {"CursorsReadBeforeMarkers", R"({"markers": null, "cursors": null})", "invalid type: null, expected a sequence"},
    {"CursorMissingLabel", R"({"cursors": [{"distance_m": 1.5}]})", "missing field `label`"},
};

// Carries the table parameter only and has no fixture state.
class ReadAnnotations : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadAnnotations, MatchesTable) {
  // Asserting here means a table text the parser rejects reports the parser's message, not a
  // misleading annotations failure.
  auto value = parse_strict_json(GetParam().text);
  ASSERT_TRUE(value) << value.error().message();
  auto annotations = annotations_from_json(*value);
  // A null error checks only that reading succeeds, not what was read.
  if (GetParam().error == nullptr) {
    EXPECT_TRUE(annotations) << annotations.error().message();
  } else {
    ASSERT_FALSE(annotations);
    EXPECT_EQ(annotations.error().message(), GetParam().error);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ReadAnnotations, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

// Uses json::parse rather than the strict parser. The integer 5 is read as the f64 5.0, and the
// missing markers key leaves an empty list.
TEST(ReadAnnotations, IntegerDistanceIsTakenAsDouble) {
  auto annotations = annotations_from_json(json::parse(R"({"cursors": [{"label": "A", "distance_m": 5}]})"));
  ASSERT_TRUE(annotations);
  EXPECT_EQ(annotations->cursors, (std::vector<Cursor>{{"A", 5.0}}));
  EXPECT_TRUE(annotations->markers.empty());
}

// markers_from_json takes only the bare array, so the object wrapper on the last line is rejected.
TEST(ReadAnnotations, LegacyFormIsAnArrayOfMarkers) {
  auto markers = markers_from_json(json::parse(
      R"([{"distance_m": 2.5, "tag": "splice", "note": "n", "created_at": 7}, {"distance_m": 1, "tag": "b", "note": "", "created_at": 8}])"));
  ASSERT_TRUE(markers);
  EXPECT_EQ(*markers, (std::vector<Marker>{{2.5, "splice", "n", 7}, {1.0, "b", "", 8}}));
  EXPECT_FALSE(markers_from_json(json::parse(R"({"markers": []})")));
}

// The escaped quote, the non-ASCII note, the 17-significant-digit distance and the negative
// created_at exercise escaping and exact number round-tripping.
const Annotations kSample{
    {{125.0, "splice", "Joint \"A\" — café", 1747300000}, {0.20421829564032698, "bend", "", -1}},
    {{"A", 10.5}, {"B", 2000.0}}};

TEST(SidecarText, LaysOutMembersInDeclaredOrderWithTwoSpaceIndent) {
  auto text = sidecar_text(kSample);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            "{\n"
            "  \"markers\": [\n"
            "    {\n"
            "      \"distance_m\": 125.0,\n"
            "      \"tag\": \"splice\",\n"
            "      \"note\": \"Joint \\\"A\\\" — café\",\n"
            "      \"created_at\": 1747300000\n"
            "    },\n"
            "    {\n"
            "      \"distance_m\": 0.20421829564032698,\n"
            "      \"tag\": \"bend\",\n"
            "      \"note\": \"\",\n"
            "      \"created_at\": -1\n"
            "    }\n"
            "  ],\n"
            "  \"cursors\": [\n"
            "    {\n"
            "      \"label\": \"A\",\n"
            "      \"distance_m\": 10.5\n"
            "    },\n"
            "    {\n"
            "      \"label\": \"B\",\n"
            "      \"distance_m\": 2000.0\n"
            "    }\n"
            "  ]\n"
            "}");
}

// An empty list is written as [] on its key's line instead of being opened over several lines.
TEST(SidecarText, EmptyListsStayOnTheirKeysLine) {
  auto text = sidecar_text({});
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "{\n  \"markers\": [],\n  \"cursors\": []\n}");
}

// Equality after reparsing requires 0.20421829564032698 to come back bit-identical.
TEST(SidecarText, ReadsBackToTheSameRecord) {
  auto text = sidecar_text(kSample);
  ASSERT_TRUE(text);
  auto value = parse_strict_json(*text);
  ASSERT_TRUE(value);
  auto back = annotations_from_json(*value);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, kSample);
}

// Infinity has no JSON form, so sidecar_text returns an error with this fixed message instead of
// text.
TEST(SidecarText, NonFiniteDistanceFailsToSerialize) {
  Annotations annotations;
  annotations.cursors.push_back({"A", std::numeric_limits<double>::infinity()});
  auto text = sidecar_text(annotations);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().message(), "Failed to serialize annotations");
}

// The compact reply sorts keys by bytes, so cursors comes before markers and distance_m before
// label, unlike the sidecar's declared order.
TEST(AnnotationsReply, KeysInByteOrder) {
  EXPECT_EQ(to_json_text(annotations_json({{{1.0, "t", "n", 3}}, {{"A", 2.0}}})),
            R"({"cursors":[{"distance_m":2.0,"label":"A"}],"markers":[{"created_at":3,"distance_m":1.0,"note":"n","tag":"t"}]})");
}

}  // namespace
}  // namespace traceloom::core
