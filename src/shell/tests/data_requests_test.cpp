/*
 * Tests how the shell's data requests are read and answered. It covers which URL paths name a data
 * body, how the query's path parameter is percent-decoded or refused, and which HTTP status each
 * failure gets. It also checks that data for a trace that is not open, or has since been closed,
 * is not found. The last test writes a small SOR file into a scratch folder, so a real trace can
 * be opened and closed.
 */
#include "src/shell/data_requests.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/helpers/sor_builder.h"
#include "tests/helpers/test_support.h"

namespace traceloom::shell {
namespace {

TEST(DataRequests, OnlyTheTwoDataPathsAreData) {
  struct Case {
    const char* path;
    std::optional<DataBody> body;
  };
  // Only the two exact paths match: a trailing slash, a shorter path, a prefix before them or
  // different letter case gives no body.
  const Case cases[] = {
      {"/data/samples", DataBody::samples},
      {"/data/record", DataBody::record},
      {"/data/samples/", std::nullopt},
      {"/data/", std::nullopt},
      {"/data", std::nullopt},
      {"/", std::nullopt},
      {"/assets/data/record", std::nullopt},
      {"/Data/record", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(data_body_for(c.path), c.body);
  }
}

// What the page's encodeURIComponent gives, and what it never gives.
TEST(DataRequests, TheQueryNamesOneTracePathPercentDecoded) {
  struct Case {
    const char* query;
    const char* path;   // when read
    const char* error;  // otherwise
  };
  // Escapes are decoded, %2B to a plus, while a literal plus stays a plus rather than becoming a
  // space; other parameters are ignored, an empty value is kept, and the name must be exactly path
  // and appear once.
  const Case cases[] = {
      {"path=%2Fhome%2Fann%2FSpan%207.sor", "/home/ann/Span 7.sor", nullptr},
      {"path=%2Ftmp%2Fa%2Bb%26c%3Dd%23e%3F.sor", "/tmp/a+b&c=d#e?.sor", nullptr},
      {"path=/tmp/a+b.sor", "/tmp/a+b.sor", nullptr},
      {"path=%2Ftmp%2F%C3%A9t%C3%A9.sor", "/tmp/\xC3\xA9t\xC3\xA9.sor", nullptr},
      {"v=2&path=%2Fa.sor&x=%2Fb.sor", "/a.sor", nullptr},
      {"path=", "", nullptr},
      {"", nullptr, kMissingTracePath},
      {"PATH=%2Fa.sor", nullptr, kMissingTracePath},
      {"paths=%2Fa.sor", nullptr, kMissingTracePath},
      {"path=%2Fa.sor&path=%2Fa.sor", nullptr, kRepeatedTracePath},
      {"path=%2Fa.sor&path=%2Fb.sor", nullptr, kRepeatedTracePath},
      {"path=%2Fa.sor%2", nullptr, kMalformedQuery},
      {"path=%zz", nullptr, kMalformedQuery},
      {"path", nullptr, kMalformedQuery},
      {"path=%2Fa.sor%00.txt", nullptr, kMalformedQuery},
      {"path=%2F%FF.sor", nullptr, kMalformedQuery},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    // A truncated or non-hex escape, a name without =, a decoded NUL byte and a byte that is not
    // valid UTF-8 are each refused as malformed.
    auto got = read_trace_path(c.query);
    if (c.path) {
      ASSERT_TRUE(got) << got.error().message();
      EXPECT_EQ(*got, c.path);
    } else {
      ASSERT_FALSE(got) << *got;
      EXPECT_EQ(got.error().message(), c.error);
    }
  }
}

TEST(DataRequests, APathNotOpenedIsNotFoundAndOtherFailuresUnprocessable) {
  // An error of kind not_found maps to 404, and every other kind shown here, including none, maps
  // to 422.
  EXPECT_EQ(failure_status(Error(ErrorKind::not_found, core::kNoRecord)), (HttpStatus{404, "Not Found"}));
  // The status follows the failure's kind, not its text.
  EXPECT_EQ(failure_status(Error(core::kNoRecord)), (HttpStatus{422, "Unprocessable Content"}));
  EXPECT_EQ(failure_status(Error(ErrorKind::not_found, "reworded")), (HttpStatus{404, "Not Found"}));
  EXPECT_EQ(failure_status(Error(core::kNoSummary)), (HttpStatus{422, "Unprocessable Content"}));
  EXPECT_EQ(failure_status(Error(ErrorKind::unusable, core::kNotPlottable)), (HttpStatus{422, "Unprocessable Content"}));
  EXPECT_EQ(failure_status(Error("command failed: out of memory")), (HttpStatus{422, "Unprocessable Content"}));

  std::ostringstream log;
  // OpenedTraces logs to the stream; a fresh one has no trace open, so both bodies for any path
  // fail with kNoRecord and map to 404.
  core::OpenedTraces traces(log);
  for (const DataBody body : {DataBody::samples, DataBody::record}) {
    auto got = data_body(traces, DataRequest{body, "/nowhere/a.sor"});
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message(), core::kNoRecord);
    EXPECT_EQ(failure_status(got.error()).code, 404u);
  }
  EXPECT_EQ(content_type_for(DataBody::samples), "application/octet-stream");
  EXPECT_EQ(content_type_for(DataBody::record), "application/json");
}

TEST(DataRequests, AClosedTraceIsNotFound) {
  testing::ScratchFolder folder;
  testing::TraceFile trace;
  trace.groups = {{1000, {45535, 45539}}};
  testing::write_file(folder / "trace.sor", trace.bytes());
  std::ostringstream log;
  core::OpenedTraces traces(log);
  // The trace is opened through the core, after which both bodies are served for its path.
  ASSERT_TRUE(traces.open_sorfile(folder / "trace.sor"));
  for (const DataBody body : {DataBody::samples, DataBody::record}) {
    EXPECT_TRUE(data_body(traces, DataRequest{body, folder / "trace.sor"}));
  }
  // Closing makes the same path not found again, just as if it had never been opened.
  traces.close_sorfile(folder / "trace.sor");
  for (const DataBody body : {DataBody::samples, DataBody::record}) {
    auto got = data_body(traces, DataRequest{body, folder / "trace.sor"});
    ASSERT_FALSE(got);
    EXPECT_EQ(failure_status(got.error()).code, 404u);
  }
}

}  // namespace
}  // namespace traceloom::shell
