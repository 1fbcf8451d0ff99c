/*
 * Tests page lookup, content types and decompression of embedded page assets against a table built
 * at test time from Brotli-compressed text. PageTable compresses each file with the brotli helper
 * and keeps the streams alive while the tests pass its span of EmbeddedAsset to find_page_asset
 * and decompress_asset. The lookup cases form a parameterised table named case by case. Content
 * types and broken streams are checked in loops under SCOPED_TRACE, so a failure names its path.
 */
#include "src/shell/page_assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace traceloom::shell {
namespace {

// Compresses text with default quality and window. The buffer gets the encoder's worst-case size
// plus slack. BrotliEncoderCompress reads `size` as the capacity and writes back the bytes used,
// and resize then trims the buffer to that count. It uses EXPECT_TRUE rather than ASSERT_TRUE
// because gtest's fatal assertions need a function that returns void.
std::vector<unsigned char> brotli(std::string_view text) {
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
  std::vector<unsigned char> out(size);
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
  out.resize(size);
  return out;
}

// A page like the built one: sorted by path, as the generator writes it.
class PageTable {
 public:
  PageTable() {
    add("/assets/index-1a2b.css", "body{}");
    add("/assets/index-3c4d.js", "console.log(1)");
    add("/assets/report chart.svg", "<svg/>");
    add("/icon.svg", "<svg></svg>");
    add("/index.html", "<!doctype html><div id=app></div>");
  }
  std::span<const EmbeddedAsset> assets() const { return assets_; }

 private:
  // Each asset's bytes span a stream owned by streams_, and its path views a string literal. The
  // third member is the uncompressed length, which the decompression tests show must match
  // exactly.
  void add(std::string_view path, std::string_view content) {
    auto& stored = streams_.emplace_back(brotli(content));
    assets_.push_back(EmbeddedAsset{path, stored, content.size()});
  }
  std::deque<std::vector<unsigned char>> streams_;  // stable addresses for the spans
  std::vector<EmbeddedAsset> assets_;
};

struct LookupCase {
  const char* name;
  std::string_view request;
  std::optional<std::string_view> served;  // nullopt: a real 404
};

// Test names and failure output show the case by name.
void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

// A request whose last segment has no extension falls back to /index.html, as DotInFolderOnly and
// PrefixOfAssetIsNoMatch show. A named file that is absent, a bad or cut-off percent escape, a
// relative path and an empty request each get no asset.
const LookupCase kLookups[] = {
    {"Root", "/", "/index.html"},
    {"IndexByName", "/index.html", "/index.html"},
    {"Asset", "/assets/index-3c4d.js", "/assets/index-3c4d.js"},
    {"PercentEncodedName", "/assets/report%20chart.svg", "/assets/report chart.svg"},
    {"HistoryRoute", "/home", "/index.html"},
    {"NestedHistoryRoute", "/files/trace/view", "/index.html"},
    {"DotInFolderOnly", "/v1.2/route", "/index.html"},
    {"MissingAsset", "/assets/index-0000.js", std::nullopt},
    {"MissingFileAtRoot", "/favicon.ico", std::nullopt},
    {"PrefixOfAssetIsNoMatch", "/assets/index", "/index.html"},
    {"BrokenPercentEscape", "/assets/%zz.js", std::nullopt},
    {"TruncatedPercentEscape", "/assets/a%2", std::nullopt},
    {"RelativePath", "index.html", std::nullopt},
    {"Empty", "", std::nullopt},
};

class PageLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(PageLookup, ServesTheRightFile) {
  PageTable table;
  const EmbeddedAsset* asset = find_page_asset(table.assets(), GetParam().request);
  // Comparing presence first stops the test before *served is read when the lookup and the case
  // disagree.
  ASSERT_EQ(asset != nullptr, GetParam().served.has_value());
  if (asset) {
    EXPECT_EQ(asset->path, *GetParam().served);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PageLookup, testing::ValuesIn(kLookups),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PageLookup, WithoutIndexHistoryRoutesMiss) {
  PageTable full;
  // /index.html sorts last, so dropping the final entry leaves a table without it.
  auto without_index = full.assets().first(full.assets().size() - 1);
  EXPECT_EQ(find_page_asset(without_index, "/"), nullptr);
  EXPECT_EQ(find_page_asset(without_index, "/home"), nullptr);
}

TEST(PageContentType, ByExtension) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-3c4d.js", "text/javascript; charset=utf-8"},
      {"/assets/index-1a2b.css", "text/css; charset=utf-8"},
      {"/icon.svg", "image/svg+xml"},
      {"/icons/logo.PNG", "image/png"},
      {"/assets/font.woff2", "font/woff2"},
      {"/data.json", "application/json"},
      {"/assets/blob.bin", "application/octet-stream"},
      {"/v1.2/noextension", "application/octet-stream"},
  };
  // Extensions match in either case, as .PNG shows, and a dot in a folder name is no extension, so
  // /v1.2/noextension is unknown.
  for (const auto& [path, type] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(content_type_for(path), type);
  }
}

TEST(PageDecompress, GivesTheOriginalBytes) {
  PageTable table;
  auto body = decompress_asset(*find_page_asset(table.assets(), "/"));
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(*body, "<!doctype html><div id=app></div>");
}

TEST(PageDecompress, EmptyFile) {
  auto stream = brotli("");
  auto body = decompress_asset(EmbeddedAsset{"/empty.txt", stream, 0});
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(*body, "");
}

TEST(PageDecompress, CorruptStreamOrWrongSizeFails) {
  auto stream = brotli("hello page");
  const unsigned char garbage[] = {0xff, 0x00, 0x13, 0x37};
  // "hello page" is 10 bytes, so a declared size of 11 or 5 must fail just as garbage bytes or
  // half a stream do.
  const EmbeddedAsset broken[] = {
      {"/garbage.js", garbage, 10},
      {"/truncated.js", std::span(stream).first(stream.size() / 2), 10},
      {"/too-short.js", stream, 11},
      {"/too-long.js", stream, 5},
  };
  for (const EmbeddedAsset& asset : broken) {
    SCOPED_TRACE(asset.path);
    auto body = decompress_asset(asset);
    ASSERT_FALSE(body.has_value());
    EXPECT_EQ(body.error().message(), "Corrupt page asset");
  }
}

}  // namespace
}  // namespace traceloom::shell
