/*
 * Checks how traces shot from the two ends of one fibre are matched. It covers reading field names
 * made of two site codes, a number and an optional tag, and deciding whether two such names are
 * reversed. It also covers reducing a file name to a fibre key, and pair_traces over lists of
 * PairingFacts with optional hand pairings. The trace helper builds facts under "/job/" at 1550 nm
 * and 10 km, and each small modifier takes a copy, changes one fact and returns it, so they nest.
 * Table-driven suites name each instance after its case, and two whole-job tests check the order
 * of the pairs returned.
 */
#include "src/core/trace_pairing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "src/core/trace_table.h"

namespace traceloom::core {
namespace {

struct FieldNameCase {
  const char* name;
  const char* text;
  // Empty when the text must be rejected; otherwise the sites in lower case and the number without
  // leading zeros, as "0001" reading as "1" shows.
  std::optional<FieldFibreName> read;
};

// The table shows the rules. Both site halves have the same length, two to five letters each:
// "ABCD7" splits into ab and cd, while "AB0001" and "NORTHXSOUTHX1" fail. The two sites must
// differ and a number must follow. A tag needs a separator before it and fails when too long or
// when it holds characters like "(2)". Surrounding blanks are trimmed.
const FieldNameCase kFieldNames[] = {
    {"FileStem", "ELMMIL0001_1550", FieldFibreName{"elm", "mil", "1"}},
    {"LowerCaseNoTag", "elmmil0001", FieldFibreName{"elm", "mil", "1"}},
    {"DirectionTag", "MILELM0001-b", FieldFibreName{"mil", "elm", "1"}},
    {"SeparatorBeforeNumber", "ELMMIL_0017", FieldFibreName{"elm", "mil", "17"}},
    {"ShortestSites", "ABCD7", FieldFibreName{"ab", "cd", "7"}},
    {"LongestSites", "NORTHSOUTH12", FieldFibreName{"north", "south", "12"}},
    {"SurroundingBlanks", "  ELMMIL0001 1550 a  ", FieldFibreName{"elm", "mil", "1"}},
    {"NumberZero", "ELMMIL0000", FieldFibreName{"elm", "mil", "0"}},
    {"OddLetters", "ELMMI0001", std::nullopt},
    {"SitesTooShort", "AB0001", std::nullopt},
    {"SitesTooLong", "NORTHXSOUTHX1", std::nullopt},
    {"SameSiteTwice", "ELMELM0001", std::nullopt},
    {"NoNumber", "ELMMIL", std::nullopt},
    {"SeparatorBetweenSites", "ELM-MIL-0001", std::nullopt},
    {"TagWithoutSeparator", "ELMMIL0001b", std::nullopt},
    {"TagTooLong", "ELMMIL0001_abcdefghijklm", std::nullopt},
    {"TagWithOtherCharacters", "ELMMIL0001 (2)", std::nullopt},
    {"PlainFibreName", "F01_A", std::nullopt},
    {"Empty", "", std::nullopt},
};

class FieldName : public testing::TestWithParam<FieldNameCase> {};

TEST_P(FieldName, ReadsSitesAndNumber) {
  const std::optional<FieldFibreName> got = field_fibre_name(GetParam().text);
  // Presence is asserted first because the field checks below dereference both optionals; when
  // both are empty there is nothing more to compare.
  ASSERT_EQ(got.has_value(), GetParam().read.has_value());
  if (!got) return;
  EXPECT_EQ(got->from_site, GetParam().read->from_site);
  EXPECT_EQ(got->to_site, GetParam().read->to_site);
  EXPECT_EQ(got->number, GetParam().read->number);
}

// gtest accepts only letters, digits and underscores in generated test names, so each case carries
// a name of that form.
INSTANTIATE_TEST_SUITE_P(Table, FieldName, testing::ValuesIn(kFieldNames),
                         [](const auto& i) { return std::string(i.param.name); });

struct ReversedCase {
  const char* name;
  const char* a;
  const char* b;
  bool reversed;
};

// Reversed means the same fibre number with the two sites swapped, ignoring letter case, tags and
// leading zeros. A name outside the convention never pairs: "MILLELM" has seven letters, so it
// cannot split into equal halves.
const ReversedCase kReversed[] = {
    {"FieldPair", "ELMMIL0001_1550", "MILELM0001_1550", true},
    {"CaseAndTagsDiffer", "elmmil0001", "MILELM0001-b", true},
    {"LeadingZerosDiffer", "ELMMIL1", "MILELM0001", true},
    {"WavelengthTagsDiffer", "ELMMIL0001_1550", "MILELM0001_1310", true},
    {"SameDirection", "ELMMIL0001_1550", "ELMMIL0001_1550", false},
    {"DifferentNumbers", "ELMMIL0001_1550", "MILELM0002_1550", false},
    {"OneSiteDiffers", "ELMMIL0001", "MILELX0001", false},
    {"HalvesOfDifferentLengths", "ELMMIL0001", "MILLELM0001", false},
    {"OneNotInTheConvention", "ELMMIL0001", "MILELM", false},
};

class ReversedNames : public testing::TestWithParam<ReversedCase> {};

TEST_P(ReversedNames, PairOnlyWithTheSitesTheOtherWayRound) {
  // Both argument orders are checked, so the relation must be symmetric.
  EXPECT_EQ(are_reversed_field_names(GetParam().a, GetParam().b), GetParam().reversed);
  EXPECT_EQ(are_reversed_field_names(GetParam().b, GetParam().a), GetParam().reversed);
}

INSTANTIATE_TEST_SUITE_P(Table, ReversedNames, testing::ValuesIn(kReversed),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(FibreNameKey, DropsExtensionCaseAndDirectionTag) {
  // The key is lower case, loses its last extension and drops a trailing direction tag after a
  // separator, whether "_A", "-B", " rev", ".b2a" or "__forward". Letters with no separator stay
  // ("F01b" gives "f01b"), "_1550" is not treated as a tag, and ".sor" alone stays whole.
  const std::pair<const char*, const char*> cases[] = {
      {"F01_A.sor", "f01"},
      {"f01-B.SOR", "f01"},
      {"F01 rev.sor", "f01"},
      {"F01__forward", "f01"},
      {"F01_ab.sor", "f01"},
      {"F01.b2a.sor", "f01"},
      {"F01-Ba.sor", "f01"},
      {"F01b.sor", "f01b"},
      {"Fab.sor", "fab"},
      {"_a.sor", ""},
      {".sor", ".sor"},
      {"F01.tar.sor", "f01.tar"},
      {"ELMMIL0001_1550.sor", "elmmil0001_1550"},
  };
  for (const auto& [name, key] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fibre_name_key(name), key);
  }
}

// A trace at 1550 nm, 10 km, named `file` and shot from `from` towards `to`.
PairingFacts trace(const std::string& file, const char* from = nullptr, const char* to = nullptr) {
  // A null from or to leaves that location unset, which is how the cases model traces without
  // locations.
  PairingFacts facts;
  facts.path = "/job/" + file;
  facts.file_name = file;
  if (from) facts.location_a = from;
  if (to) facts.location_b = to;
  facts.wavelength_nm = 1550;
  facts.fibre_length_m = 10000;
  return facts;
}

PairingFacts with_id(PairingFacts facts, const char* fibre_id) {
  facts.fibre_id = fibre_id;
  return facts;
}

PairingFacts at(PairingFacts facts, int wavelength_nm, double length_m = 10000) {
  facts.wavelength_nm = wavelength_nm;
  facts.fibre_length_m = length_m;
  return facts;
}

PairingFacts without_wavelength(PairingFacts facts) {
  facts.wavelength_nm.reset();
  return facts;
}

// The path is rebuilt from file_name, so two traces with one name can sit in different folders and
// still be told apart by path.
PairingFacts in_folder(PairingFacts facts, const std::string& folder) {
  facts.path = "/job/" + folder + "/" + facts.file_name;
  return facts;
}

// The expected pair keeps a, b and by_hand in that order, so every case also fixes which trace
// comes first.
TracePair pair(const std::string& a, const std::string& b, bool by_hand = false) {
  return {"/job/" + a, "/job/" + b, by_hand};
}

struct PairingCase {
  const char* name;
  std::vector<PairingFacts> traces;
  std::vector<TracePair> expected;
  // The first list holds pairs made by hand and the second holds paths that must stay unpaired, as
  // the Hand and Unpaired cases show.
  HandPairings hand = {};
};

// Worked points from the table: with ELMDALE as origin, the ELMMIL shot comes first whichever is
// listed first, while without locations the listed order stands. Fibre ids override file names and
// compare without case or outer blanks, and a third candidate for one fibre stops any pairing.
// Wavelengths must be present and equal. Lengths pair within two percent: 9801 m against 10000 m
// (1.99%) pairs, 9790 m (2.1%) does not. A hand pair naming an unlisted trace is ignored.
const PairingCase kPairings[] = {
    // The field convention: the instruments kept the first direction's locations.
    {"FieldNamesWithUnswappedLocations",
     {trace("ELMMIL0001_1550.sor", "ELMDALE", "MILER"), trace("MILELM0001_1550.sor", "ELMDALE", "MILLER")},
     {pair("ELMMIL0001_1550.sor", "MILELM0001_1550.sor")}},
    {"FieldPairOrientedByItsOrigin",
     {trace("MILELM0001_1550.sor", "ELMDALE", "MILLER"), trace("ELMMIL0001_1550.sor", "ELMDALE", "MILER")},
     {pair("ELMMIL0001_1550.sor", "MILELM0001_1550.sor")}},
    {"FieldPairWithoutLocationsInListedOrder",
     {trace("MILELM0001_1550.sor"), trace("ELMMIL0001_1550.sor")},
     {pair("MILELM0001_1550.sor", "ELMMIL0001_1550.sor")}},
    {"FieldPairTagDiffersOrIsAbsent",
     {trace("elmmil0001.sor"), trace("MILELM0001-b.sor")},
     {pair("elmmil0001.sor", "MILELM0001-b.sor")}},
    {"FieldFibreIdsWithPlainFileNames",
     {with_id(trace("trace 1.sor"), "ELMMIL0003"), with_id(trace("trace 2.sor"), "MILELM0003")},
     {pair("trace 1.sor", "trace 2.sor")}},
    {"FibreIdsDecideOverFieldFileNames",
     {with_id(trace("ELMMIL0001.sor"), "F1"), with_id(trace("MILELM0001.sor"), "F2")},
     {}},
    {"EqualFibreIdsWithFieldFileNames",
     {with_id(trace("ELMMIL0001.sor", "ELMDALE", "MILLER"), "Fibre 1"),
      with_id(trace("MILELM0001.sor", "ELMDALE", "MILLER"), "fibre 1 ")},
     {pair("ELMMIL0001.sor", "MILELM0001.sor")}},
    {"FieldNamesDifferentNumbers", {trace("ELMMIL0001_1550.sor"), trace("MILELM0002_1550.sor")}, {}},
    {"FieldNamesSameDirection",
     {in_folder(trace("ELMMIL0001_1550.sor", "ELMDALE", "MILLER"), "monday"),
      in_folder(trace("ELMMIL0001_1550.sor", "ELMDALE", "MILLER"), "tuesday")},
     {}},
    {"ThreeCandidatesPairNone",
     {in_folder(trace("ELMMIL0001_1550.sor"), "monday"), in_folder(trace("ELMMIL0001_1550.sor"), "tuesday"),
      trace("MILELM0001_1550.sor")},
     {}},
    {"DifferentWavelengths", {trace("ELMMIL0001_1550.sor"), at(trace("MILELM0001_1310.sor"), 1310)}, {}},
    {"TwoWavelengthsTwoPairs",
     {trace("ELMMIL0001_1550.sor"), at(trace("ELMMIL0001_1310.sor"), 1310), trace("MILELM0001_1550.sor"),
      at(trace("MILELM0001_1310.sor"), 1310)},
     {pair("ELMMIL0001_1550.sor", "MILELM0001_1550.sor"), pair("ELMMIL0001_1310.sor", "MILELM0001_1310.sor")}},
    {"NoWavelength", {without_wavelength(trace("ELMMIL0001.sor")), without_wavelength(trace("MILELM0001.sor"))}, {}},
    {"LengthsTwoPercentApart",
     {trace("ELMMIL0001.sor"), at(trace("MILELM0001.sor"), 1550, 9801)},
     {pair("ELMMIL0001.sor", "MILELM0001.sor")}},
    {"LengthsFurtherApart", {trace("ELMMIL0001.sor"), at(trace("MILELM0001.sor"), 1550, 9790)}, {}},
    // The rule the field convention joins: direction tags and swapped locations.
    {"DirectionTagsWithSwappedLocations",
     {trace("F01_A.sor", "East", "West"), trace("f01-B.SOR", "west ", "EAST")},
     {pair("F01_A.sor", "f01-B.SOR")}},
    {"DirectionTagsWithBlankLocations",
     {trace("F01_A.sor"), trace("f01-B.SOR", " ", "")},
     {pair("F01_A.sor", "f01-B.SOR")}},
    {"DirectionTagsSameOrigin", {trace("F01_A.sor", "East", "West"), trace("F01_B.sor", "East", "West")}, {}},
    {"SameFibreIdSwappedLocations",
     {with_id(trace("x.sor", "East", "West"), "F-07"), with_id(trace("y.sor", "West", "East"), " f-07")},
     {pair("x.sor", "y.sor")}},
    {"SameNameInTwoFolders",
     {in_folder(trace("F01.sor", "East", "West"), "east"), in_folder(trace("F01.sor", "West", "East"), "west")},
     {{"/job/east/F01.sor", "/job/west/F01.sor", false}}},
    // Hand pairings win, in the order the traces are listed.
    {"HandPairOfAnyTwo",
     {trace("a.sor"), trace("b.sor"), trace("ELMMIL0001.sor"), trace("MILELM0001.sor")},
     {pair("a.sor", "b.sor", true), pair("ELMMIL0001.sor", "MILELM0001.sor")},
     {{pair("b.sor", "a.sor")}, {}}},
    {"HandPairTakesOneOfAFieldPair",
     {trace("ELMMIL0001.sor"), trace("MILELM0001.sor"), trace("other.sor")},
     {pair("MILELM0001.sor", "other.sor", true)},
     {{pair("other.sor", "MILELM0001.sor")}, {}}},
    {"HandPairOfATraceNotListed",
     {trace("ELMMIL0001.sor"), trace("MILELM0001.sor")},
     {pair("ELMMIL0001.sor", "MILELM0001.sor")},
     {{pair("ELMMIL0001.sor", "closed.sor")}, {}}},
    {"UnpairedStaysSingle", {trace("ELMMIL0001.sor"), trace("MILELM0001.sor")}, {}, {{}, {"/job/MILELM0001.sor"}}},
    {"UnpairedLeavesTheOthersToPair",
     {in_folder(trace("ELMMIL0001.sor"), "old"), trace("ELMMIL0001.sor"), trace("MILELM0001.sor")},
     {pair("ELMMIL0001.sor", "MILELM0001.sor")},
     {{}, {"/job/old/ELMMIL0001.sor"}}},
};

class Pairing : public testing::TestWithParam<PairingCase> {};

// The whole vector is compared, so a case fails on a wrong order, orientation or by_hand flag as
// well as on a missing pair.
TEST_P(Pairing, PairsAsTheRuleSays) { EXPECT_EQ(pair_traces(GetParam().traces, GetParam().hand), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Table, Pairing, testing::ValuesIn(kPairings),
                         [](const auto& i) { return std::string(i.param.name); });

// A whole job opened at once: every fibre pairs with its return shot, in
// whatever order the files come.
TEST(Pairing, TwentyFourFibresPairThemselves) {
  std::vector<PairingFacts> traces;
  // Counting down while inserting ELMMIL names at the front and appending MILELM names leaves
  // ELMMIL0001…0024 followed by MILELM0024…0001, so each return shot sits at the opposite end of
  // the list from its partner.
  for (int fibre = 24; fibre >= 1; --fibre) {
    // Pads to four digits: 7 gives "0007", 12 gives "0012".
    const std::string number = (fibre < 10 ? "000" : "00") + std::to_string(fibre);
    traces.push_back(trace("MILELM" + number + "_1550.sor", "ELMDALE", "MILLER"));
    traces.insert(traces.begin(), trace("ELMMIL" + number + "_1550.sor", "ELMDALE", "MILLER"));
  }
  const std::vector<TracePair> pairs = pair_traces(traces, {});
  ASSERT_EQ(pairs.size(), 24u);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // The four digits after the six letters of "ELMMIL" are the fibre number, which must reappear
    // in the partner's name.
    const std::string number = pairs[i].a.substr(pairs[i].a.find("ELMMIL") + 6, 4);
    EXPECT_EQ(pairs[i].b, "/job/MILELM" + number + "_1550.sor");
    // Pairs come in the order of their first traces, so pair i starts with ELMMIL fibre i + 1.
    EXPECT_EQ(pairs[i].a, traces[i].path);
  }
}

// The cable job as the traces table reads it: four fibres, each shot from both
// ends, whose locations were not changed for the return shots.
TEST(Pairing, CableSamplePairsEachFibreWithItsReturnShot) {
  std::vector<PairingFacts> traces;
  // Files are read through read_trace_table_row, so these facts come from the records themselves:
  // entries 0 to 3 are the MILELM shots, 4 to 7 the ELMMIL ones.
  for (const char* from : {"MILELM", "ELMMIL"}) {
    for (int fibre = 1; fibre <= 4; ++fibre) {
      const std::string path =
          std::string(TRACELOOM_CORPUS_DIR) + "/cable/" + from + "000" + std::to_string(fibre) + "_1550.sor";
      const TraceTableRow row = read_trace_table_row(path, {}, {});
      ASSERT_FALSE(row.error) << path;
      // Aggregate initialisation fills PairingFacts in member order, so these values must stay in
      // the order of its fields.
      traces.push_back({row.path, row.file_name, row.fibre_id, row.location_a, row.location_b, row.wavelength_nm,
                        row.fibre_length_m});
    }
  }
  const std::vector<TracePair> pairs = pair_traces(traces, {});
  ASSERT_EQ(pairs.size(), 4u);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // Although the MILELM files are read first, every pair starts with the ELMMIL shot of the same
    // fibre, and none is marked as made by hand.
    EXPECT_EQ(pairs[i].a, traces[4 + i].path);
    EXPECT_EQ(pairs[i].b, traces[i].path);
    EXPECT_FALSE(pairs[i].by_hand);
  }
}

}  // namespace
}  // namespace traceloom::core
