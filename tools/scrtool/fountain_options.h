// What the stages of reading a Fountain script share, from its lines on:
// the options of a reading, the styles a character can have, the tab stops
// and a fault found at one of the script's lines.
#pragma once

#include <cstdint>
#include <string>

namespace scrtool {

// The styles of a character; more than one may be on.
enum TextStyle : std::uint8_t {
  kStyleBold = 1,
  kStyleItalic = 2,
  kStyleUnderline = 4,
  kStyleNote = 8,  // the text of a note kept with --notes, its brackets included
};

struct ScriptOptions {
  bool keepNotes = false;       // notes as "[text]" in kStyleNote, in place of nothing
  bool replaceMissing = false;  // '?' for a character code page 437 lacks, in place of failing
};

struct ScriptError {
  int line;
  std::string reason;
};

inline constexpr int kTabWidth = 4;

}  // namespace scrtool
