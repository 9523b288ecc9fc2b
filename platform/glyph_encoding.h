// How the glyph of a screen byte (code page 437) is written to the terminal.
//
// In a UTF-8 locale every byte is sent as its glyph in UTF-8. In any other
// locale no byte above 0x7F may reach the terminal: the line and box
// characters are drawn with the terminal's line-drawing set (DEC Special
// Graphics: ESC ( 0 selects it, ESC ( B gives ASCII back), the double and
// mixed lines as the single line of the same shape; so are the shades (as
// its checkerboard) and the few other glyphs it has (♦ £ π ± ≥ ≤ ° · ∙).
// Every other glyph becomes its nearest ASCII character: accented letters
// without the accent, the arrows as ^ v < >, the no-break space as a blank,
// the rest as '?'.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

// Whether the character set of the user's locale (LC_ALL, LC_CTYPE, LANG, as
// setlocale(LC_ALL, "") finds it) is UTF-8. The program's own locale is left
// as it was. A locale that cannot be set counts as not UTF-8, since the C
// locale is then in effect.
bool LocaleIsUtf8();

// What a terminal without UTF-8 is sent for a byte: a character of ASCII, or
// of the line-drawing set when lineDrawing is set.
struct AsciiGlyph {
  char ch;
  bool lineDrawing;
  friend bool operator==(const AsciiGlyph&, const AsciiGlyph&) = default;
};
AsciiGlyph AsciiGlyphOf(std::uint8_t byte);

// Each byte's glyph in UTF-8, made once: the renderer writes glyphs cell by cell.
struct Utf8Glyph {
  char bytes[3];
  std::uint8_t size;
};
extern const std::array<Utf8Glyph, 256> kUtf8Glyphs;

// Appends glyphs in one of the two encodings. Without UTF-8 it keeps track
// of which set the terminal draws with, so that it switches only where the
// set changes; a value copy carries that state along, for output that may
// be used or thrown away.
class GlyphEncoder {
 public:
  explicit GlyphEncoder(bool utf8 = true) : utf8_(utf8) {}

  bool Utf8() const { return utf8_; }

  void Append(std::string& out, std::uint8_t byte) {
    if (utf8_) {
      const Utf8Glyph& glyph = kUtf8Glyphs[byte];
      out.append(glyph.bytes, glyph.size);
    } else {
      AppendAscii(out, byte);
    }
  }

  // Gives ASCII back (ESC ( B) unless it is known to be in effect already.
  // Without UTF-8, every piece of output ends with this, so that the
  // terminal is never left drawing lines in place of letters.
  void EndLineDrawing(std::string& out);

  // The set the terminal draws with is no longer known (at start, and after
  // another program may have had the terminal).
  void Forget() { set_ = Set::Unknown; }

 private:
  enum class Set : std::uint8_t { Unknown, Ascii, Lines };
  void Select(std::string& out, Set set);
  void AppendAscii(std::string& out, std::uint8_t byte);

  bool utf8_;
  Set set_ = Set::Unknown;
};

}  // namespace platform
