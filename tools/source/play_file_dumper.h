// Printing a play file as a play source (docs/play-source-format.md), so that
// building the dump gives a file with the same topics, names, topic list,
// listCount, window width, name size and texts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace scrtool {

// Appends the source of `file` to `source` (UTF-8). A topic's text is the
// decoder's output up to and including its last end code; a byte after that
// is the block's filler and is not part of the text. Cross-references are
// written as [[words|N]].
//
// A damaged file is dumped as far as it can be read: `errors` gets one
// message for each part that could not be read or written as source, such
// parts are left out or noted in @-- comments, and the result is false.
bool DumpPlayFile(std::span<const std::uint8_t> file, std::string& source,
                  std::vector<std::string>& errors);

}  // namespace scrtool
