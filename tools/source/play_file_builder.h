// Building a play file from its source in one call, and writing a file so
// that a failure leaves nothing behind. Tests build their fixtures with these.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "tools/scr_file/diagnostic.h"
#include "tools/scr_file/play_definition.h"
#include "tools/scr_file/play_file_checker.h"

namespace scrtool {

// A play built from its source: the file, what it was written from (the
// source lines of its parts among that), and the source's warnings.
struct BuiltPlay {
  std::vector<std::uint8_t> file;
  PlayDefinition play;
  std::vector<Diagnostic> warnings;
};

// As below, keeping what the file was made of.
bool BuildPlayFile(std::string_view source, std::string_view sourceName, BuiltPlay& out,
                   std::vector<Diagnostic>& errors);

// Parses `source` (docs/play-source-format.md) and writes the play file into
// `out`. On failure `out` is empty and `errors` holds one for each problem
// found, with its line of the source.
bool BuildPlayFile(std::string_view source, std::string_view sourceName,
                   std::vector<std::uint8_t>& out, std::vector<Diagnostic>& errors);

// The finding as build prints it: "sourceName:line: error: where: what" (or
// warning), without ":line" when it is about no line. A place in a text
// whose source line is not known is given by the @topic line, and its where
// says so; a list that offers nothing is said as what to write.
std::string FormatBuildFinding(std::string_view sourceName, const CheckFinding& finding,
                               const PlayDefinition& play);

// Writes `bytes` to `path` in `files` through a replacement file: a new
// file beside the old one, flushed to disk and then renamed over it (the name
// found by the letter-case rule, a symbolic link followed), so that `path` is
// either the old file or the whole new one. A replaced file keeps its
// permissions; a read-only one, or one that is not a regular file, is refused.
// On failure `error` says why and nothing is left.
//
// `beforeCommit`, when given, is called once the new file is written whole
// and flushed, before it takes the old one's place: false abandons the
// replacement (the old file stays, nothing is left beside it) with `error`
// empty, as the step says its own failure.
bool WriteFileAtomically(platform::FileSystem& files, const std::string& path,
                         std::span<const std::uint8_t> bytes, std::string& error,
                         const std::function<bool()>& beforeCommit = {});

}  // namespace scrtool
