// Reading a play source (docs/play-source-format.md) into a PlayDefinition:
// its directives, names, the topic list, the name-slot size and the
// cross-reference targets given by name; the markup of each text line is
// read by play_text_markup.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/scr_file/diagnostic.h"
#include "tools/scr_file/play_definition.h"

namespace scrtool {

// Parses `source` (UTF-8). Each error and each warning (a text line whose
// tabs were expanded) names `sourceName` and its line, each list in line
// order. Returns true when there
// was no error; after false, `play` is not to be written. The writer's own
// limits (the number of topics, table and block sizes) are checked by
// WritePlayFile.
bool ParsePlaySource(std::string_view source, std::string_view sourceName, PlayDefinition& play,
                     std::vector<Diagnostic>& errors, std::vector<Diagnostic>& warnings);

}  // namespace scrtool
