// Importing a Fountain script as a play (docs/fountain-import.md): the
// topics of its text (a scene each, the parts of a scene too long for one
// topic), a title page, the list of its characters and a topic for each,
// and the next-scene entry, made into a play file by the one writer.
//
// Topic numbers: the text is topics 1 to K in the script's order (K at most
// 399), so that the reader's next-scene step walks it; 400 is always the
// next-scene entry; the title page, the characters and each character's
// topic follow from 401. The topic list offers the text, then the title
// page and the characters, then the next-scene entry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/fountain/fountain_topic_numbers.h"
#include "tools/scr_file/diagnostic.h"
#include "tools/scr_file/play_definition.h"

namespace scrtool {

inline constexpr int kMinImportWidth = 20;
inline constexpr int kMaxImportWidth = 80;  // the reader's screen

struct ImportOptions {
  int windowWidth = 80;
  bool keepNotes = false;       // --notes
  bool replaceMissing = false;  // --replace
};

struct ImportSummary {
  int scenes = 0;
  int characters = 0;
  int topics = 0;  // with a text
  int pages = 0;   // the reader's pages over all of them
  int replaced = 0;
  int unaccented = 0;  // letters written without their accents
};

// The play of `script` (UTF-8). On failure `errors` says why, each with the
// script's line (and column), its file left empty.
bool ImportFountain(std::string_view script, const ImportOptions& options, PlayDefinition& play,
                    ImportSummary& summary, std::vector<Diagnostic>& errors);

// The same written as a play file into `out`; errors name `scriptName`.
bool ImportFountainFile(std::string_view script, std::string_view scriptName,
                        const ImportOptions& options, std::vector<std::uint8_t>& out,
                        ImportSummary& summary, std::vector<Diagnostic>& errors);

// The play file a script is imported to by default: its path with the
// extension (or, without one, its end) made ".SCR".
std::string DefaultImportOutput(std::string_view scriptPath);

// "12 scenes, 7 characters, 25 topics, 61 pages, 0 characters replaced",
// then, where there are any, ", 12 letters written without their accents".
std::string FormatImportSummary(const ImportSummary& summary);

}  // namespace scrtool
