#include "src/core/trace_pairing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>

namespace traceloom::core {
namespace {

constexpr std::string_view kBlanks = " \t\n\v\f\r";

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

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Fields padded with blanks count as not given, as the page reads them.
bool has_text(const std::optional<std::string>& text) { return text && !trimmed(*text).empty(); }

bool same_text(std::string_view a, std::string_view b) { return lowered(trimmed(a)) == lowered(trimmed(b)); }

// Texts that must be equal when both are given.
bool agree_when_given(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  return !has_text(a) || !has_text(b) || same_text(*a, *b);
}

// Texts that must differ when both are given.
bool differ_when_given(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  return !has_text(a) || !has_text(b) || !same_text(*a, *b);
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

// The field name to orient a pair by: the fibre IDs' when they are the ones
// that matched, else the file names'.
std::optional<FieldFibreName> orienting_name(const PairingFacts& trace, bool by_fibre_id) {
  return by_fibre_id ? field_fibre_name(*trace.fibre_id) : field_fibre_name(stem(trace.file_name));
}

bool are_reversed_ids(const PairingFacts& a, const PairingFacts& b) {
  return has_text(a.fibre_id) && has_text(b.fibre_id) && are_reversed_field_names(*a.fibre_id, *b.fibre_id);
}

// Whether `trace`'s originating location begins with its own first site code.
bool starts_at_first_site(const PairingFacts& trace, bool by_fibre_id) {
  const std::optional<FieldFibreName> name = orienting_name(trace, by_fibre_id);
  return name && has_text(trace.location_a) && lowered(trimmed(*trace.location_a)).starts_with(name->from_site);
}

// The automatic pair of `first` and `second` (listed in that order), A and B
// decided as pair_traces says.
TracePair oriented_pair(const PairingFacts& first, const PairingFacts& second) {
  if (match_fibre(first, second) == FibreMatch::kReversedSites) {
    const bool by_fibre_id = are_reversed_ids(first, second);
    if (!starts_at_first_site(first, by_fibre_id) && starts_at_first_site(second, by_fibre_id)) {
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
  const std::optional<FieldFibreName> first = field_fibre_name(a);
  const std::optional<FieldFibreName> second = field_fibre_name(b);
  return first && second && first->number == second->number && first->from_site == second->to_site &&
         first->to_site == second->from_site;
}

FibreMatch match_fibre(const PairingFacts& a, const PairingFacts& b) {
  const bool reversed_names = are_reversed_field_names(stem(a.file_name), stem(b.file_name));
  if (has_text(a.fibre_id) && has_text(b.fibre_id)) {
    if (are_reversed_field_names(*a.fibre_id, *b.fibre_id)) return FibreMatch::kReversedSites;
    if (!same_text(*a.fibre_id, *b.fibre_id)) return FibreMatch::kNone;
    return reversed_names ? FibreMatch::kReversedSites : FibreMatch::kSameName;
  }
  if (reversed_names) return FibreMatch::kReversedSites;
  const std::string key = fibre_name_key(a.file_name);
  return !key.empty() && key == fibre_name_key(b.file_name) ? FibreMatch::kSameName : FibreMatch::kNone;
}

bool are_ends_swapped(const PairingFacts& a, const PairingFacts& b) {
  return agree_when_given(a.location_a, b.location_b) && agree_when_given(a.location_b, b.location_a) &&
         differ_when_given(a.location_a, b.location_a) && differ_when_given(a.location_b, b.location_b);
}

bool lengths_agree(std::optional<double> a, std::optional<double> b) {
  if (!a || !b || !(*a > 0) || !(*b > 0)) return false;
  return std::abs(*a - *b) <= kPairLengthTolerance * std::max(*a, *b);
}

bool is_automatic_pair(const PairingFacts& a, const PairingFacts& b) {
  if (a.path == b.path || !a.wavelength_nm || a.wavelength_nm != b.wavelength_nm) return false;
  const FibreMatch match = match_fibre(a, b);
  if (match == FibreMatch::kNone || !lengths_agree(a.fibre_length_m, b.fibre_length_m)) return false;
  return match == FibreMatch::kReversedSites || are_ends_swapped(a, b);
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
  std::map<std::size_t, std::vector<std::size_t>> candidates;
  for (std::size_t i = 0; i < free.size(); ++i) {
    for (std::size_t j = i + 1; j < free.size(); ++j) {
      if (!is_automatic_pair(traces[free[i]], traces[free[j]])) continue;
      candidates[free[i]].push_back(free[j]);
      candidates[free[j]].push_back(free[i]);
    }
  }
  for (const auto& [index, own] : candidates) {
    if (own.size() != 1 || own.front() < index || candidates.at(own.front()).size() != 1) continue;
    pairs.push_back(oriented_pair(traces[index], traces[own.front()]));
  }

  std::sort(pairs.begin(), pairs.end(), [&](const TracePair& x, const TracePair& y) {
    return position.at(x.a) < position.at(y.a);
  });
  return pairs;
}

}  // namespace traceloom::core
