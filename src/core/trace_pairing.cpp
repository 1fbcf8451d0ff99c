#include "src/core/trace_pairing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <unordered_map>

#include "support/blank_text.h"

namespace traceloom::core {
namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_separator(char c) { return c == ' ' || c == '.' || c == '_' || c == '-'; }

// What may stand before a direction tag: a separator or any blank.
bool is_tag_separator(char c) { return is_separator(c) || kBlanks.find(c) != std::string_view::npos; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

// A text as the rule compares it: lower-cased without surrounding blanks, and
// absent when blank, since fields padded with blanks count as not given.
std::optional<std::string> compared_text(const std::optional<std::string>& text) {
  if (!text || trimmed(*text).empty()) return std::nullopt;
  return lowered(trimmed(*text));
}

// Texts that must be equal when both are given.
bool agree_when_given(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  return !a || !b || *a == *b;
}

// Texts that must differ when both are given.
bool differ_when_given(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  return !a || !b || *a != *b;
}

// The name without its extension: the text before its last '.', unless that
// '.' begins the name.
std::string_view stem(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  return dot != std::string_view::npos && dot > 0 ? file_name.substr(0, dot) : file_name;
}

constexpr std::array<std::string_view, 12> kDirectionTags = {"a",    "b",    "ab",  "ba",  "a2b",     "b2a",
                                                             "atob", "btoa", "fwd", "rev", "forward", "reverse"};

// `name` without a trailing run of separators and direction tag.
std::string_view without_direction_tag(std::string_view name) {
  for (std::string_view tag : kDirectionTags) {
    if (name.size() <= tag.size() || !name.ends_with(tag)) continue;
    std::size_t end = name.size() - tag.size();
    if (!is_tag_separator(name[end - 1])) continue;
    while (end > 0 && is_tag_separator(name[end - 1])) --end;
    return name.substr(0, end);
  }
  return name;
}

bool are_reversed(const std::optional<FieldFibreName>& a, const std::optional<FieldFibreName>& b) {
  return a && b && a->number == b->number && a->from_site == b->to_site && a->to_site == b->from_site;
}

// What the rule compares of one trace, read once: a trace is compared with
// every other that shares a key with it.
struct NameReading {
  std::optional<std::string> fibre_id;
  std::optional<FieldFibreName> field_fibre_id;
  std::string name_key;
  std::optional<FieldFibreName> field_file_name;
  std::optional<std::string> location_a;
  std::optional<std::string> location_b;
};

NameReading read_names(const PairingFacts& trace) {
  NameReading read;
  read.fibre_id = compared_text(trace.fibre_id);
  if (read.fibre_id) read.field_fibre_id = field_fibre_name(*read.fibre_id);
  read.name_key = fibre_name_key(trace.file_name);
  read.field_file_name = field_fibre_name(stem(trace.file_name));
  read.location_a = compared_text(trace.location_a);
  read.location_b = compared_text(trace.location_b);
  return read;
}

FibreMatch match_names(const NameReading& a, const NameReading& b) {
  const bool reversed_names = are_reversed(a.field_file_name, b.field_file_name);
  if (a.fibre_id && b.fibre_id) {
    if (are_reversed(a.field_fibre_id, b.field_fibre_id)) return FibreMatch::kReversedSites;
    if (*a.fibre_id != *b.fibre_id) return FibreMatch::kNone;
    return reversed_names ? FibreMatch::kReversedSites : FibreMatch::kSameName;
  }
  if (reversed_names) return FibreMatch::kReversedSites;
  return !a.name_key.empty() && a.name_key == b.name_key ? FibreMatch::kSameName : FibreMatch::kNone;
}

bool are_swapped(const NameReading& a, const NameReading& b) {
  return agree_when_given(a.location_a, b.location_b) && agree_when_given(a.location_b, b.location_a) &&
         differ_when_given(a.location_a, b.location_a) && differ_when_given(a.location_b, b.location_b);
}

bool is_pair(const PairingFacts& a, const NameReading& names_a, const PairingFacts& b, const NameReading& names_b) {
  if (a.path == b.path || !a.wavelength_nm || a.wavelength_nm != b.wavelength_nm) return false;
  if (!lengths_agree(a.fibre_length_m, b.fibre_length_m)) return false;
  const FibreMatch match = match_names(names_a, names_b);
  return match == FibreMatch::kReversedSites || (match == FibreMatch::kSameName && are_swapped(names_a, names_b));
}

// A field name with its sites in either order: both directions of a fibre
// give the same text.
std::string either_direction(const FieldFibreName& name) {
  const auto [first, second] = std::minmax(name.from_site, name.to_site);
  return name.number + '/' + first + '/' + second;
}

// The texts under which `trace` can be named as one fibre with another: two
// traces that match_names matches share one of them (the same fibre ID, the
// same name key, or a field name of the same fibre), each after the nominal
// wavelength both must have. So only traces sharing a key need comparing, and
// a table's work grows with its traces rather than with every two of them.
std::vector<std::string> match_keys(const PairingFacts& trace, const NameReading& names) {
  const std::string wavelength = std::to_string(*trace.wavelength_nm);
  std::vector<std::string> keys;
  if (names.fibre_id) keys.push_back(wavelength + " id " + *names.fibre_id);
  if (names.field_fibre_id) keys.push_back(wavelength + " field id " + either_direction(*names.field_fibre_id));
  if (names.field_file_name) keys.push_back(wavelength + " field name " + either_direction(*names.field_file_name));
  if (!names.name_key.empty()) keys.push_back(wavelength + " name " + names.name_key);
  return keys;
}

// Up to two candidates of a trace: enough to tell none, exactly one, or more.
struct Candidates {
  std::array<std::size_t, 2> found{};
  std::size_t count = 0;

  void add(std::size_t other) {
    const auto known = std::span(found).first(count);
    if (count < found.size() && std::find(known.begin(), known.end(), other) == known.end()) found[count++] = other;
  }
  std::optional<std::size_t> only() const { return count == 1 ? std::optional(found[0]) : std::nullopt; }
};

// Whether a trace's originating location begins with its own first site code,
// read from the fibre ID when the IDs are what named the pair.
bool starts_at_first_site(const NameReading& trace, bool by_fibre_id) {
  const std::optional<FieldFibreName>& name = by_fibre_id ? trace.field_fibre_id : trace.field_file_name;
  return name && trace.location_a && trace.location_a->starts_with(name->from_site);
}

// The automatic pair of `first` and `second` (listed in that order), A and B
// decided as pair_traces says.
TracePair oriented_pair(const PairingFacts& first, const NameReading& names_first, const PairingFacts& second,
                        const NameReading& names_second) {
  if (match_names(names_first, names_second) == FibreMatch::kReversedSites) {
    const bool by_fibre_id = are_reversed(names_first.field_fibre_id, names_second.field_fibre_id);
    if (!starts_at_first_site(names_first, by_fibre_id) && starts_at_first_site(names_second, by_fibre_id)) {
      return {second.path, first.path, false};
    }
  }
  return {first.path, second.path, false};
}

}  // namespace

std::string fibre_name_key(std::string_view file_name) {
  const std::string name = lowered(file_name);
  return std::string(trimmed(without_direction_tag(stem(name))));
}

std::optional<FieldFibreName> field_fibre_name(std::string_view text) {
  constexpr std::size_t kShortestSite = 2;
  constexpr std::size_t kLongestSite = 5;
  constexpr std::size_t kLongestNumber = 12;
  constexpr std::size_t kLongestTag = 12;
  const std::string_view name = trimmed(text);

  std::size_t at = 0;
  while (at < name.size() && is_letter(name[at])) ++at;
  const std::size_t letters = at;
  if (letters % 2 != 0 || letters < 2 * kShortestSite || letters > 2 * kLongestSite) return std::nullopt;
  if (at < name.size() && is_separator(name[at])) ++at;

  const std::size_t number_begins = at;
  while (at < name.size() && is_digit(name[at])) ++at;
  const std::size_t digits = at - number_begins;
  if (digits == 0 || digits > kLongestNumber) return std::nullopt;

  if (at < name.size()) {
    const std::string_view tag = name.substr(at);
    if (!is_separator(tag.front()) || tag.size() > kLongestTag + 1) return std::nullopt;
    if (!std::all_of(tag.begin(), tag.end(), [](char c) { return is_letter(c) || is_digit(c) || is_separator(c); })) {
      return std::nullopt;
    }
  }

  FieldFibreName read;
  read.from_site = lowered(name.substr(0, letters / 2));
  read.to_site = lowered(name.substr(letters / 2, letters / 2));
  if (read.from_site == read.to_site) return std::nullopt;
  std::string_view number = name.substr(number_begins, digits);
  while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);
  read.number = std::string(number);
  return read;
}

bool are_reversed_field_names(std::string_view a, std::string_view b) {
  return are_reversed(field_fibre_name(a), field_fibre_name(b));
}

FibreMatch match_fibre(const PairingFacts& a, const PairingFacts& b) {
  return match_names(read_names(a), read_names(b));
}

bool are_ends_swapped(const PairingFacts& a, const PairingFacts& b) {
  return are_swapped(read_names(a), read_names(b));
}

bool lengths_agree(std::optional<double> a, std::optional<double> b) {
  if (!a || !b || !(*a > 0) || !(*b > 0)) return false;
  return std::abs(*a - *b) <= kPairLengthTolerance * std::max(*a, *b);
}

bool is_automatic_pair(const PairingFacts& a, const PairingFacts& b) {
  return is_pair(a, read_names(a), b, read_names(b));
}

std::vector<TracePair> pair_traces(std::span<const PairingFacts> traces, const HandPairings& hand) {
  std::map<std::string_view, std::size_t> position;
  for (std::size_t index = 0; index < traces.size(); ++index) position.emplace(traces[index].path, index);

  std::set<std::string_view> taken;
  std::vector<TracePair> pairs;
  for (const TracePair& pair : hand.paired) {
    const auto first = position.find(pair.a);
    const auto second = position.find(pair.b);
    if (first == position.end() || second == position.end() || first == second || taken.contains(pair.a) ||
        taken.contains(pair.b)) {
      continue;
    }
    taken.insert(first->first);
    taken.insert(second->first);
    pairs.push_back(first->second < second->second ? TracePair{pair.a, pair.b, true} : TracePair{pair.b, pair.a, true});
  }

  std::vector<std::size_t> free;
  for (std::size_t index = 0; index < traces.size(); ++index) {
    const std::string& path = traces[index].path;
    if (position.at(path) == index && !taken.contains(path) && !hand.unpaired.contains(path)) free.push_back(index);
  }
  std::vector<NameReading> names(traces.size());
  std::unordered_map<std::string, std::vector<std::size_t>> sharing_key;
  for (std::size_t index : free) {
    // A trace without a wavelength or a length is nobody's candidate.
    const PairingFacts& trace = traces[index];
    if (!trace.wavelength_nm || !lengths_agree(trace.fibre_length_m, trace.fibre_length_m)) continue;
    names[index] = read_names(trace);
    for (std::string& key : match_keys(trace, names[index])) sharing_key[std::move(key)].push_back(index);
  }
  std::vector<Candidates> candidates(traces.size());
  for (auto& [key, sharing] : sharing_key) {
    // By length, so that each is compared only with those within the length tolerance.
    std::sort(sharing.begin(), sharing.end(),
              [&](std::size_t x, std::size_t y) { return *traces[x].fibre_length_m < *traces[y].fibre_length_m; });
    for (std::size_t i = 0; i < sharing.size(); ++i) {
      const std::size_t first = sharing[i];
      for (std::size_t j = i + 1; j < sharing.size(); ++j) {
        const std::size_t second = sharing[j];
        if (!lengths_agree(traces[first].fibre_length_m, traces[second].fibre_length_m)) break;
        if (!is_pair(traces[first], names[first], traces[second], names[second])) continue;
        candidates[first].add(second);
        candidates[second].add(first);
      }
    }
  }
  for (std::size_t index : free) {
    const std::optional<std::size_t> other = candidates[index].only();
    if (!other || *other < index || candidates[*other].only() != index) continue;
    pairs.push_back(oriented_pair(traces[index], names[index], traces[*other], names[*other]));
  }

  std::sort(pairs.begin(), pairs.end(),
            [&](const TracePair& x, const TracePair& y) { return position.at(x.a) < position.at(y.a); });
  return pairs;
}

}  // namespace traceloom::core
