// Reading the markup of one text line of a play source
// (docs/play-source-format.md): characters in their code page 437 form,
// escapes, the emphasis switches, cross-references with their words and
// targets, and the trailing backslash that continues a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scrtool {

// A cross-reference target written as a name, resolved once every topic is known.
struct NamedTarget {
  std::size_t at;     // offset of the target's low byte in the line's bytes
  std::string name;   // code page 437 bytes, blanks at the ends and emphasis codes removed
  std::string shown;  // the target as written, for messages
};

struct TextMarkup {
  std::vector<std::uint8_t> bytes;   // the line's text bytes, without its line end
  bool continued = false;            // a trailing backslash: no line end follows
  std::vector<NamedTarget> targets;  // in the order of the line
  int tabs = 0;                      // tabs expanded to blanks
  // The characters the viewer shows on the text line where the bytes end,
  // those of the lines it continues included.
  std::uint32_t column = 0;
};

// Reads one text line, already decoded from UTF-8, of topic `topic`. False,
// with `error` the message (without file and line), at the first fault of
// the line: an unknown escape, a character without a code page 437 form or
// the glyph of a control code, or a faulty cross-reference (not closed on
// the line, without words or target, nested, a number above 65535, or a
// code 1, 2, 3 or 4 inside its words). `column` is the number of characters
// shown on the text line before this source line (0 unless the line before
// was continued): a tab in the text or in a cross-reference's words becomes
// the blanks up to the next multiple of eight shown characters. A tab in a
// target is refused as any control character is.
bool ReadTextMarkup(std::u32string_view line, unsigned topic, std::uint32_t column, TextMarkup& out,
                    std::string& error);

// Shared with the reading of names.
bool IsHexDigit(char32_t c);
unsigned HexValue(char32_t c);
// "'x' (U+0078)", or "the control character U+0009".
std::string DescribeCodePoint(char32_t c);

}  // namespace scrtool
