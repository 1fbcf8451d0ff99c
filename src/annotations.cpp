/*
 * Converts markers and cursors between nlohmann::json values and Annotations records, and writes
 * Annotations out as two different texts. Each reader checks that the value is an object and keeps
 * each known member through store. It returns at the first member that fails, then reports the
 * first missing required member. Lists go through read_list, which stops at its first bad element.
 * annotations_json_text writes compact JSON with sorted keys, while sidecar_text writes an
 * indented form in declared order and refuses non-finite distances.
 */
#include "src/annotations.h"

#include <cmath>
#include <optional>

#include "src/json_read.h"
#include "src/json_text.h"

namespace traceloom {
namespace {

using json = nlohmann::json;

// Stores a member's value, or hands back why it could not be read.
template <typename T>
std::optional<Error> store(std::optional<T>& slot, Result<T> read) {
  // Returns the read's error without touching the slot; on success the slot is set and nullopt
  // tells the caller to go on.
  if (!read) return std::move(read).error();
  slot = std::move(*read);
  return std::nullopt;
}

template <typename Record>
Result<std::vector<Record>> read_list(const json& value,
                                      Result<Record> (*read_element)(const json&)) {
  // Any non-array value fails with the expected type "a sequence". The first bad element ends the
  // read and only its error is returned, so no partial list comes back.
  if (!value.is_array()) return invalid_type(value, "a sequence");
  std::vector<Record> records;
  // Reserves one record per element of an array that is already in memory.
  records.reserve(value.size());
  for (const json& element : value) {
    auto record = read_element(element);
    if (!record) return std::move(record).error();
    records.push_back(std::move(*record));
  }
  return records;
}

}  // namespace

// Members are visited in ascending key order (the order nlohmann::json keeps),
// so the first wrong member reported does not depend on how the text was
// laid out; missing members are reported afterwards, in declared order.

Result<Marker> marker_from_json(const json& value) {
  if (!value.is_object()) return invalid_type(value, "struct Marker");
  std::optional<double> distance;
  std::optional<std::string> tag;
  std::optional<std::string> note;
  std::optional<std::int64_t> created_at;
  // Keys that match none of the four are skipped without error. The first member that fails to
  // read ends the call, so a wrong distance_m is reported even when tag is also missing.
  for (auto member = value.begin(); member != value.end(); ++member) {
    std::optional<Error> bad;
    if (member.key() == "distance_m") bad = store(distance, read_f64(member.value()));
    if (member.key() == "tag") bad = store(tag, read_string(member.value()));
    if (member.key() == "note") bad = store(note, read_string(member.value()));
    if (member.key() == "created_at") bad = store(created_at, read_i64(member.value()));
    if (bad) return std::move(*bad);
  }
  // Missing members are checked in declared order, so an object with none of them reports
  // distance_m.
  if (!distance) return missing_field("distance_m");
  if (!tag) return missing_field("tag");
  if (!note) return missing_field("note");
  if (!created_at) return missing_field("created_at");
  return Marker{*distance, std::move(*tag), std::move(*note), *created_at};
}

Result<Cursor> cursor_from_json(const json& value) {
  if (!value.is_object()) return invalid_type(value, "struct Cursor");
  std::optional<std::string> label;
  std::optional<double> distance;
  for (auto member = value.begin(); member != value.end(); ++member) {
    std::optional<Error> bad;
    if (member.key() == "label") bad = store(label, read_string(member.value()));
    if (member.key() == "distance_m") bad = store(distance, read_f64(member.value()));
    if (bad) return std::move(*bad);
  }
  if (!label) return missing_field("label");
  if (!distance) return missing_field("distance_m");
  return Cursor{std::move(*label), *distance};
}

Result<std::vector<Marker>> markers_from_json(const json& value) {
  return read_list<Marker>(value, marker_from_json);
}

Result<Annotations> annotations_from_json(const json& value) {
  if (!value.is_object()) return invalid_type(value, "struct Annotations");
  std::optional<std::vector<Cursor>> cursors;
  std::optional<std::vector<Marker>> markers;
  for (auto member = value.begin(); member != value.end(); ++member) {
    std::optional<Error> bad;
    if (member.key() == "cursors") {
      bad = store(cursors, read_list<Cursor>(member.value(), cursor_from_json));
    }
    if (member.key() == "markers") bad = store(markers, markers_from_json(member.value()));
    if (bad) return std::move(*bad);
  }
  // Unlike the members of Marker and Cursor, both lists may be absent, so {} yields empty markers
  // and cursors. The record takes markers first, then cursors.
  return Annotations{std::move(markers).value_or(std::vector<Marker>{}),
                     std::move(cursors).value_or(std::vector<Cursor>{})};
}

std::string annotations_json_text(const Annotations& annotations) {
  // Keys are written in ascending order, the same order the readers visit, with no spaces. Empty
  // annotations give {"cursors":[],"markers":[]}.
  std::string out = "{\"cursors\":[";
  for (std::size_t i = 0; i < annotations.cursors.size(); ++i) {
    const Cursor& cursor = annotations.cursors[i];
    if (i > 0) out += ',';
    out += "{\"distance_m\":";
    append_double(out, cursor.distance_m);
    out += ",\"label\":";
    append_json_string(out, cursor.label);
    out += '}';
  }
  out += "],\"markers\":[";
  for (std::size_t i = 0; i < annotations.markers.size(); ++i) {
    const Marker& marker = annotations.markers[i];
    if (i > 0) out += ',';
    out += "{\"created_at\":";
    out += std::to_string(marker.created_at);
    out += ",\"distance_m\":";
    append_double(out, marker.distance_m);
    out += ",\"note\":";
    append_json_string(out, marker.note);
    out += ",\"tag\":";
    append_json_string(out, marker.tag);
    out += '}';
  }
  out += "]}";
  return out;
}

namespace {

// Writes the indent, the quoted name and ": ", leaving the value to the caller.
void append_member(std::string& out, std::string_view indent, std::string_view name) {
  out += indent;
  append_json_string(out, name);
  out += ": ";
}

}  // namespace

// Writes an indented form with keys in declared order rather than sorted: markers before cursors,
// and each marker's distance_m, tag, note and created_at. Empty annotations give "{\n
// \"markers\": [],\n  \"cursors\": []\n}".
Result<std::string> sidecar_text(const Annotations& annotations) {
  std::string out = "{\n";
  append_member(out, "  ", "markers");
  if (annotations.markers.empty()) {
    out += "[]";
  } else {
    out += "[\n";
    for (std::size_t i = 0; i < annotations.markers.size(); ++i) {
      const Marker& marker = annotations.markers[i];
      // A non-finite distance fails the whole text with kSerializeFailed, and nothing written so
      // far is returned.
      if (!std::isfinite(marker.distance_m)) return Error(kSerializeFailed);
      out += "    {\n";
      append_member(out, "      ", "distance_m");
      append_double(out, marker.distance_m);
      out += ",\n";
      append_member(out, "      ", "tag");
      append_json_string(out, marker.tag);
      out += ",\n";
      append_member(out, "      ", "note");
      append_json_string(out, marker.note);
      out += ",\n";
      append_member(out, "      ", "created_at");
      out += std::to_string(marker.created_at);
      out += "\n    }";
      // A comma follows every element but the last, so two markers get one separating comma.
      out += i + 1 < annotations.markers.size() ? ",\n" : "\n";
    }
    out += "  ]";
  }
  out += ",\n";
  append_member(out, "  ", "cursors");
  if (annotations.cursors.empty()) {
    out += "[]";
  } else {
    out += "[\n";
    for (std::size_t i = 0; i < annotations.cursors.size(); ++i) {
      const Cursor& cursor = annotations.cursors[i];
      if (!std::isfinite(cursor.distance_m)) return Error(kSerializeFailed);
      out += "    {\n";
      append_member(out, "      ", "label");
      append_json_string(out, cursor.label);
      out += ",\n";
      append_member(out, "      ", "distance_m");
      append_double(out, cursor.distance_m);
      out += "\n    }";
      out += i + 1 < annotations.cursors.size() ? ",\n" : "\n";
    }
    out += "  ]";
  }
  // Closes the object on its own line with no trailing newline.
  out += "\n}";
  return out;
}

}  // namespace traceloom
