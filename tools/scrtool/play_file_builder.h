// Building a play file from its source in one call, and writing a file so
// that a failure leaves nothing behind. Tests build their fixtures with these.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace scrtool {

// Parses `source` (docs/play-source-format.md) and writes the play file into
// `out`. On failure `out` is empty and `errors` holds one
// "sourceName:line: message" for each problem found.
bool BuildPlayFile(std::string_view source, std::string_view sourceName,
                   std::vector<std::uint8_t>& out, std::vector<std::string>& errors);

// Writes `bytes` to `path` in `files` through a replacement file: a new
// file beside the old one, flushed to disk and then renamed over it (the name
// found by the letter-case rule, a symbolic link followed), so that `path` is
// either the old file or the whole new one. A replaced file keeps its
// permissions; a read-only one, or one that is not a regular file, is refused.
// On failure `error` says why and nothing is left.
bool WriteFileAtomically(platform::FileSystem& files, const std::string& path,
                         std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace scrtool
