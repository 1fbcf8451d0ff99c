// Which traces are one fibre shot from both ends. The automatic rule pairs two
// traces only when nothing else could be the partner of either, since
// averaging two different fibres would show figures of neither; the user pairs
// and unpairs by hand where it cannot tell, and those choices always win.
//
// Two traces are taken for the two directions of one fibre when all of these
// hold:
// - both have the same nominal wavelength (a trace without one, such as a file
//   that could not be read, never pairs);
// - they name the same fibre (match_fibre): the same fibre ID, or the same file
//   name once its extension and a direction tag are dropped; or the field
//   convention, where the name or fibre ID is two site codes and a fibre
//   number and the other trace's has the site codes the other way round;
// - their fibre lengths are within 2 % of the longer;
// - their locations say the ends are swapped, unless they were named by the
//   field convention: instruments keep the first direction's locations for
//   the return shots, so there the names already tell the direction.
#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace traceloom::core {

// Lengths of one fibre from its two ends differ by at most this share of the
// longer.
inline constexpr double kPairLengthTolerance = 0.02;

// What the rule reads of one trace, as the traces table shows it. Texts that
// are absent or blank are not compared.
struct PairingFacts {
  std::string path;       // identifies the trace
  std::string file_name;  // the path's last component
  std::optional<std::string> fibre_id;
  std::optional<std::string> location_a;  // originating location
  std::optional<std::string> location_b;  // terminating location
  std::optional<int> wavelength_nm;       // nominal
  std::optional<double> fibre_length_m;   // distance of the last key event
};

// Two traces of one fibre: A and B are paths.
struct TracePair {
  std::string a;
  std::string b;
  bool by_hand = false;

  bool operator==(const TracePair&) const = default;
};

// What the user decided, which the automatic rule never overrides.
struct HandPairings {
  std::vector<TracePair> paired;   // pairs made by hand, A first
  std::set<std::string> unpaired;  // paths that stay single until paired by hand
};

// The part of a file name both directions of a fibre share: the name without
// its extension, in lower case, without a trailing direction tag (one of space
// '.' '_' '-', then a, b, ab, ba, a2b, b2a, atob, btoa, fwd, rev, forward or
// reverse). "F01_A.sor" and "f01-B.SOR" both give "f01".
std::string fibre_name_key(std::string_view file_name);

// A name written in the field convention: two site codes, then a fibre number,
// then perhaps a tag. The letters before the number are the two site codes,
// split into equal halves of 2 to 5 letters each that differ from each other;
// one of space '.' '_' '-' may stand between them and the number. After the
// number the name ends, or goes on with one of those separators and a tag of
// at most 12 letters, digits and separators (a wavelength, a direction, a
// shot number), which is not read. Letters are lower-cased and the number
// loses its leading zeros, so "ELMMIL0001_1550" and "elmmil1" read alike.
struct FieldFibreName {
  std::string from_site;  // "elm" in "ELMMIL0001"
  std::string to_site;    // "mil"
  std::string number;     // "1"
};

// The field reading of a name or fibre ID, surrounding blanks ignored; absent
// when it does not follow the convention.
std::optional<FieldFibreName> field_fibre_name(std::string_view text);

// Whether two names are the two directions of one fibre in the field
// convention: the same fibre number, with each one's first site the other's
// second. "ELMMIL0001_1550" and "milelm0001-b" are.
bool are_reversed_field_names(std::string_view a, std::string_view b);

// How two traces name one fibre.
enum class FibreMatch {
  kNone,           // different fibres, as far as the names tell
  kSameName,       // the same fibre ID, or the same name key
  kReversedSites,  // the field convention: the direction is in the names
};

// Fibre IDs decide when both traces have one (equal, ignoring letter case and
// surrounding blanks, or reversed in the field convention); file names decide
// otherwise. File names in the field convention also mark a pair of equal
// fibre IDs as kReversedSites.
FibreMatch match_fibre(const PairingFacts& a, const PairingFacts& b);

// Whether two traces were shot from opposite ends as far as their locations
// tell: each one's origin is the other's far end, and neither their origins
// nor their far ends are the same place.
bool are_ends_swapped(const PairingFacts& a, const PairingFacts& b);

// Whether two fibre lengths differ by at most kPairLengthTolerance of the
// longer; an absent or non-positive length never agrees.
bool lengths_agree(std::optional<double> a, std::optional<double> b);

// Whether the automatic rule takes two traces for the two directions of one
// fibre (the conditions at the top of this file).
bool is_automatic_pair(const PairingFacts& a, const PairingFacts& b);

// The pairs among `traces`, ordered by where their A is listed.
//
// Hand pairs come first, when both their traces are listed and neither is in
// an earlier hand pair; their A is the one listed first. The rest are paired
// automatically, but only a trace with exactly one candidate whose only
// candidate it is in turn: where three traces could be one fibre (both ends
// and a repeat of one, or two fibres sharing an ID) none of them is paired and
// the user decides. Traces the user unpaired, and traces already paired by
// hand, are neither paired nor counted as candidates.
//
// A of an automatic pair is the one listed first, except for a pair named in
// the field convention where exactly one trace's originating location begins
// with its own first site code ("ELMMIL0001" shot from "ELMDALE"): that one is
// A, whatever the order.
//
// Only traces that share a wavelength and a name (match_fibre) and whose
// lengths agree are compared, so a job of thousands of fibres, each with its
// own name, takes time in proportion to its traces.
std::vector<TracePair> pair_traces(std::span<const PairingFacts> traces, const HandPairings& hand);

}  // namespace traceloom::core
