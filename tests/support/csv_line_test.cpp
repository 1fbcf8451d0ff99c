/*
 * Checks CsvLine, which appends cells to a borrowed output string, putting commas between cells,
 * with end() closing the line. One test takes text cells from a shared JSON case table; the other
 * mixes text, word, number and whole cells on a line appended after existing content.
 */
#include "support/csv_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/helpers/case_tables.h"

namespace traceloom {
namespace {

using json = nlohmann::json;

// Each text alone on a line, from the case table the page's CSV tests run too.
TEST(CsvLine, QuotesEachTextAsItsSharedCaseSays) {
  const json table = testing::read_case_table("csv_fields.json");
  ASSERT_FALSE(table.at("fields").empty());
  for (const json& row : table.at("fields")) {
    const json& text = row.at("text");
    std::string out;
    // A JSON null in the table becomes std::nullopt, so absent texts are covered by the same
    // table.
    CsvLine(out).text(text.is_null() ? std::nullopt : std::optional<std::string>(text.get<std::string>()));
    EXPECT_EQ(out, row.at("field").get<std::string>()) << "case \"" << row.at("name").get<std::string>() << "\"";
  }
}

TEST(CsvLine, SeparatesCellsAndEndsTheLine) {
  // Starting with existing content shows that CsvLine appends rather than replaces.
  std::string out = "head\n";
  CsvLine line(out);
  line.text("a,b");
  line.text(std::nullopt);
  line.word("both");
  line.number(0.125);
  line.number(std::nullopt);
  line.whole(3);
  line.end();
  EXPECT_EQ(out, "head\n\"a,b\",,both,0.125,,3\n");
}

}  // namespace
}  // namespace traceloom
