// The lines of a Fountain script as the reading of its elements takes them:
// UTF-8 decoded and turned into code page 437 (the nearest form of a
// character the code page lacks, '?' with replaceMissing), tabs expanded,
// notes and the boneyard taken out (kept notes marked), trailing blanks
// dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/scrtool/fountain_script.h"

namespace scrtool {

struct ScriptLine {
  std::string chars;
  std::vector<std::uint8_t> note;  // kStyleNote for the characters of a kept note
  int number;                      // the script's line it begins on
};

struct ScriptLines {
  std::vector<ScriptLine> lines;
  std::vector<int> twoBlankLines;  // numbers of the lines of exactly two blanks, ascending
  int replaced = 0;                // characters written as '?'
};

// Reads `text` into lines. Fails on bytes that are not UTF-8 (the first such
// line) and, without replaceMissing, on characters code page 437 lacks
// outside left-out text (the first few with their line and column, then how
// many in all).
bool ReadScriptLines(std::string_view text, const ScriptOptions& options, ScriptLines& read,
                     std::vector<ScriptError>& errors);

}  // namespace scrtool
