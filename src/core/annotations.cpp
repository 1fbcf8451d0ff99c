/*
 * Turns a trace's annotations (markers and cursors) from parsed JSON into typed records, and back
 * into JSON and into indented sidecar text. Each record reader checks for an object, gathers known
 * members into optionals through store, returns the first member that fails to read, and only then
 * reports required members that are absent. Lists go through read_list, which stops at the first
 * bad element. The sidecar writer lays out markers, then cursors, with fixed indents through
 * append_list and MemberLines, and refuses annotations that hold a non-finite distance.
 */
#include "src/core/annotations.h"

#include <cmath>
#include <optional>

#include "support/json_read.h"
#include "support/json_text.h"

namespace traceloom::core {
namespace {

using json = nlohmann::json;

// Stores a member's value, or hands back why it could not be read.
template <typename T>
std::optional<Error> store(std::optional<T>& slot, Result<T> read) {
  // On failure the slot keeps whatever it held before, and the caller stops at once.
  if (!read) return std::move(read).error();
  slot = std::move(*read);
  return std::nullopt;
}

// A non-array is refused before any element is read. A bad element fails the whole list with that
// element's error, so no partial list is ever returned.
template <typename Record>
Result<std::vector<Record>> read_list(const json& value,
                                      Result<Record> (*read_element)(const json&)) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  std::vector<Record> records;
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
  // Keys that match none of the names below leave `bad` empty, so unknown members are skipped
  // rather than refused.
  for (auto member = value.begin(); member != value.end(); ++member) {
    std::optional<Error> bad;
    if (member.key() == "distance_m") bad = store(distance, read_f64(member.value()));
    if (member.key() == "tag") bad = store(tag, read_string(member.value()));
    if (member.key() == "note") bad = store(note, read_string(member.value()));
    if (member.key() == "created_at") bad = store(created_at, read_i64(member.value()));
    if (bad) return std::move(*bad);
  }
  // All four members are required. With both `tag` and `note` absent, only "tag" is reported,
  // because the first absent member in this order returns.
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

// Unlike a marker or a cursor, neither list is required here; an absent list reads as empty, and
// other keys are ignored.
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
  return Annotations{std::move(markers).value_or(std::vector<Marker>{}),
                     std::move(cursors).value_or(std::vector<Cursor>{})};
}

// Built as a nlohmann object, so the keys come out in its ascending order ("cursors" before
// "markers"). The sidecar text below writes "markers" first instead.
nlohmann::json annotations_json(const Annotations& annotations) {
  nlohmann::json cursors = nlohmann::json::array();
  for (const Cursor& cursor : annotations.cursors) {
    cursors.push_back({{"label", cursor.label}, {"distance_m", cursor.distance_m}});
  }
  nlohmann::json markers = nlohmann::json::array();
  for (const Marker& marker : annotations.markers) {
    markers.push_back({{"distance_m", marker.distance_m},
                       {"tag", marker.tag},
                       {"note", marker.note},
                       {"created_at", marker.created_at}});
  }
  return {{"markers", std::move(markers)}, {"cursors", std::move(cursors)}};
}

namespace {

// One "name": value line of a record in the sidecar, at the members' indent.
class MemberLines {
 public:
  // Holds a reference to the caller's string, which must outlive it. A fresh instance is made for
  // each record, so `first_` restarts for every object.
  explicit MemberLines(std::string& out) : out_(out) {}

  void text(std::string_view name, std::string_view value) {
    start(name);
    append_json_string(out_, value);
  }
  void number(std::string_view name, double value) {
    start(name);
    append_double(out_, value);
  }
  void integer(std::string_view name, std::int64_t value) {
    start(name);
    out_ += std::to_string(value);
  }

 private:
  void start(std::string_view name) {
    // A separator comes before every member except the first, so the last member has no trailing
    // comma.
    if (!first_) out_ += ",\n";
    first_ = false;
    out_ += "      ";
    append_json_string(out_, name);
    out_ += ": ";
  }

  std::string& out_;
  bool first_ = true;
};

// `"name": [...]` at the top object's indent, one record object per element.
template <typename Record, typename WriteMembers>
void append_list(std::string& out, std::string_view name, const std::vector<Record>& records,
                 WriteMembers write_members) {
  // The list opens at a two-space indent. Each element object sits at four spaces, and its members
  // at the six spaces that start() writes.
  out += "  ";
  append_json_string(out, name);
  out += ": [";
  for (std::size_t i = 0; i < records.size(); ++i) {
    out += i == 0 ? "\n    {\n" : ",\n    {\n";
    MemberLines members(out);
    write_members(members, records[i]);
    out += "\n    }";
  }
  // An empty list stays on one line as `[]`. A non-empty list closes on its own line at the list's
  // indent.
  if (!records.empty()) out += "\n  ";
  out += ']';
}

bool all_distances_finite(const Annotations& annotations) {
  for (const Marker& marker : annotations.markers) {
    if (!std::isfinite(marker.distance_m)) return false;
  }
  for (const Cursor& cursor : annotations.cursors) {
    if (!std::isfinite(cursor.distance_m)) return false;
  }
  return true;
}

}  // namespace

Result<std::string> sidecar_text(const Annotations& annotations) {
  // JSON has no number for NaN or infinity, so any such distance refuses the whole text before
  // anything is written.
  if (!all_distances_finite(annotations)) return Error(kSerializeFailed);
  std::string out = "{\n";
  // Example with no markers and no cursors: the result is "{\n  \"markers\": [],\n  \"cursors\":
  // []\n}". A marker at 1.5 m adds a `{` line at four spaces, then `"distance_m": 1.5,` at six
  // spaces and its other members, each on its own line.
  append_list(out, "markers", annotations.markers, [](MemberLines& members, const Marker& marker) {
    members.number("distance_m", marker.distance_m);
    members.text("tag", marker.tag);
    members.text("note", marker.note);
    members.integer("created_at", marker.created_at);
  });
  out += ",\n";
  append_list(out, "cursors", annotations.cursors, [](MemberLines& members, const Cursor& cursor) {
    members.text("label", cursor.label);
    members.number("distance_m", cursor.distance_m);
  });
  out += "\n}";
  return out;
}

}  // namespace traceloom::core
