// What the stages of reading a Fountain script share, from its lines on:
// the options of a reading, the styles a character can have and the tab
// stops.
#pragma once

#include <cstdint>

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

inline constexpr int kTabWidth = 4;

}  // namespace scrtool
