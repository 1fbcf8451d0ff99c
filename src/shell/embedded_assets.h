// The page's files, compiled into the executable by the build (see embed_assets.cpp).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace traceloom::shell {

// One file of the built page, stored Brotli-compressed.
struct EmbeddedAsset {
  std::string_view path;                        // absolute, as the page requests it: "/index.html"
  std::span<const unsigned char> compressed;    // Brotli stream
  std::size_t size;                             // bytes once decompressed
};

// Every file of the page, sorted by path. Defined in the generated source.
std::span<const EmbeddedAsset> embedded_page_assets();

}  // namespace traceloom::shell
