// Fuzzes the name rule of the pairing: the input is up to four trace names,
// one a line. Whatever they are, reading them must not crash, a field name
// must read back as the convention says, being reversed must hold both ways
// round, and no trace may end up in two pairs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "src/core/trace_pairing.h"

namespace {

bool is_lower_letters(std::string_view text) {
  for (char c : text) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

// What a field name must read as: two different sites of 2 to 5 lower-case
// letters, and a number without leading zeros.
void check_field_name(std::string_view text) {
  const auto read = traceloom::core::field_fibre_name(text);
  if (!read) return;
  const std::size_t site = read->from_site.size();
  if (site < 2 || site > 5 || read->to_site.size() != site || read->from_site == read->to_site) std::abort();
  if (!is_lower_letters(read->from_site) || !is_lower_letters(read->to_site)) std::abort();
  if (read->number.empty() || (read->number.size() > 1 && read->number.front() == '0')) std::abort();
  for (char c : read->number) {
    if (c < '0' || c > '9') std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace traceloom::core;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> names;
  for (std::size_t begin = 0; begin <= input.size() && names.size() < 4;) {
    const std::size_t end = std::min(input.find('\n', begin), input.size());
    names.emplace_back(input.substr(begin, end - begin));
    begin = end + 1;
  }

  std::vector<PairingFacts> traces;
  for (std::size_t i = 0; i < names.size(); ++i) {
    check_field_name(names[i]);
    (void)fibre_name_key(names[i]);
    for (const std::string& other : names) {
      if (are_reversed_field_names(names[i], other) != are_reversed_field_names(other, names[i])) std::abort();
    }
    PairingFacts facts;
    facts.path = std::to_string(i) + "/" + names[i];
    facts.file_name = names[i];
    if (i % 2 == 1) facts.fibre_id = names[i - 1];
    facts.location_a = i < 2 ? "East" : "West";
    facts.wavelength_nm = 1550;
    facts.fibre_length_m = 1000;
    traces.push_back(facts);
  }

  HandPairings hand;
  if (traces.size() == 4 && !names[3].empty() && names[3].front() == '!')
    hand.paired.push_back({traces[3].path, traces[0].path});
  std::set<std::string> paired;
  for (const TracePair& pair : pair_traces(traces, hand)) {
    if (pair.a == pair.b || !paired.insert(pair.a).second || !paired.insert(pair.b).second) std::abort();
  }
  return 0;
}
