// Looking up the page's embedded files the way the page's router expects.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "src/shell/embedded_assets.h"
#include "support/result.h"

namespace traceloom::shell {

// The file served for `request_path` (the URI's path, still percent-encoded).
// "/" and unknown paths without an extension are the page's own routes and get
// "/index.html"; an unknown path with an extension is a real miss.
[[nodiscard]] const EmbeddedAsset* find_page_asset(std::span<const EmbeddedAsset> assets,
                                                   std::string_view request_path);

// MIME type by file extension; text types carry their charset.
[[nodiscard]] std::string_view content_type_for(std::string_view path);

// The file's bytes; fails with "Corrupt page asset" when the stored stream
// does not decode to the recorded size.
[[nodiscard]] Result<std::string> decompress_asset(const EmbeddedAsset& asset);

}  // namespace traceloom::shell
