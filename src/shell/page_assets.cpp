/*
 * Resolves a request path to one of the embedded files, names its MIME type and inflates its
 * Brotli stream. Lookup percent-decodes the path, then binary-searches the assets, which relies on
 * their being sorted by path. "/" and extensionless misses fall back to /index.html, so the page's
 * router sees its own routes.
 */
#include "src/shell/page_assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace traceloom::shell {
namespace {

constexpr std::string_view kIndexPath = "/index.html";

// Returns nothing when a "%" is not followed by two hex digits; "+" is kept as is, and "%2F"
// becomes a "/" that counts in the lookup.
std::optional<std::string> percent_decode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two characters must follow the "%": for "a%4", i is 1 and i + 2 equals the size 3, so the
    // text is rejected.
    if (i + 2 >= text.size()) return std::nullopt;
    int high = hex(text[i + 1]);
    int low = hex(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // For "%41" the digits give 4 * 16 + 1 = 65.
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

bool has_extension(std::string_view path) {
  // When there is no "/", rfind's npos plus one wraps to 0 and the whole path is the segment; only
  // the last segment counts, so "/v1.2/plot" has no extension.
  auto last_segment = path.substr(path.rfind('/') + 1);
  return last_segment.find('.') != std::string_view::npos;
}

const EmbeddedAsset* find_exact(std::span<const EmbeddedAsset> assets, std::string_view path) {
  // lower_bound needs the assets in ascending path order; it yields the first entry not less than
  // `path`, and the equality test below turns a near miss into null.
  auto it = std::lower_bound(assets.begin(), assets.end(), path,
                             [](const EmbeddedAsset& asset, std::string_view p) { return asset.path < p; });
  return it != assets.end() && it->path == path ? &*it : nullptr;
}

}  // namespace

const EmbeddedAsset* find_page_asset(std::span<const EmbeddedAsset> assets, std::string_view request_path) {
  auto path = percent_decode(request_path);
  // A bad escape, an empty path or one without a leading "/" finds nothing, not even the index.
  if (!path || path->empty() || path->front() != '/') return nullptr;
  if (*path != "/") {
    if (const EmbeddedAsset* asset = find_exact(assets, *path)) return asset;
    // "/traces/view" with no such file falls back to the index; a missing "/app.js" returns null.
    if (has_extension(*path)) return nullptr;
  }
  return find_exact(assets, kIndexPath);
}

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".wasm", "application/wasm"},
  }};
  // Only the text after the last dot of the last segment counts: "/app.min.js" gives ".js", and
  // "/a.b/file" has no dot, so it gets octet-stream.
  auto last_segment = path.substr(path.rfind('/') + 1);
  auto dot = last_segment.rfind('.');
  if (dot != std::string_view::npos) {
    auto extension = last_segment.substr(dot);
    for (const auto& [known, type] : kTypes) {
      if (std::ranges::equal(extension, known,
                             [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + 32 : a) == b; })) {
        return type;
      }
    }
  }
  return "application/octet-stream";
}

Result<std::string> decompress_asset(const EmbeddedAsset& asset) {
  // The buffer is sized to the recorded size up front; decoded_size goes in as the capacity and
  // comes back as the bytes written, so a stream that decodes short also fails the size check.
  std::string body(asset.size, '\0');
  std::size_t decoded_size = body.size();
  auto status = BrotliDecoderDecompress(asset.compressed.size(), asset.compressed.data(), &decoded_size,
                                        reinterpret_cast<std::uint8_t*>(body.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != asset.size) {
    return Error("Corrupt page asset", std::string(asset.path));
  }
  return body;
}

}  // namespace traceloom::shell
