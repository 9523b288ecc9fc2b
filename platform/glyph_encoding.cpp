#include "platform/glyph_encoding.h"

#include <langinfo.h>

#include <array>
#include <clocale>
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace platform {
namespace {

constexpr std::string_view kSelectLines = "\x1b(0";
constexpr std::string_view kSelectAscii = "\x1b(B";

// The line-drawing character for 0xB0-0xDA, the shades and the box
// characters: double and mixed lines take the single line's shape.
// clang-format off
constexpr char kLines[0xDB - 0xB0] = {
    'a', 'a', 'a', 'x', 'u', 'u', 'u', 'k',  // ░ ▒ ▓ │ ┤ ╡ ╢ ╖
    'k', 'u', 'x', 'k', 'j', 'j', 'j', 'k',  // ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    'm', 'v', 'w', 't', 'q', 'n', 't', 't',  // └ ┴ ┬ ├ ─ ┼ ╞ ╟
    'm', 'l', 'v', 'w', 't', 'q', 'n', 'v',  // ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    'v', 'w', 'w', 'm', 'm', 'l', 'l', 'n',  // ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫
    'n', 'j', 'l',                           // ╪ ┘ ┌
};

// The nearest ASCII character of 0x80-0xA5: the letters without their accents.
constexpr char kLetters[0xA6 - 0x80] = {
    'C', 'u', 'e', 'a', 'a', 'a', 'a', 'c',  // Ç ü é â ä à å ç
    'e', 'e', 'e', 'i', 'i', 'i', 'A', 'A',  // ê ë è ï î ì Ä Å
    'E', '?', '?', 'o', 'o', 'o', 'u', 'u',  // É æ Æ ô ö ò û ù
    'y', 'O', 'U', '?', '?', '?', '?', 'f',  // ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    'a', 'i', 'o', 'u', 'n', 'N',            // á í ó ú ñ Ñ
};
// clang-format on

bool NamesUtf8(std::string_view codeset) {
  std::string letters;
  for (char c : codeset)
    if (c != '-' && c != '_') letters += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return letters == "utf8";
}

}  // namespace

bool LocaleIsUtf8() {
  // Only the character set of the user's locale is looked at: LC_CTYPE is
  // set from the environment just long enough to read it, then put back, so
  // the program itself stays in the locale it was in and the other
  // categories are never loaded. (A locale object of its own, from
  // newlocale, would do the same, but the C library leaks part of one made
  // for a locale found through LOCPATH or in some character sets, even once
  // it is freed.)
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
  const char* codeset = ::nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr && NamesUtf8(codeset);
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

AsciiGlyph AsciiGlyphOf(std::uint8_t byte) {
  if (byte >= 0x20 && byte < 0x7F) return {static_cast<char>(byte), false};
  switch (byte) {
    case 0x00:
    case 0xFF:  // no-break space
      return {' ', false};
    case 0x10:  // ►
    case 0x1A:  // →
      return {'>', false};
    case 0x11:  // ◄
    case 0x1B:  // ←
      return {'<', false};
    case 0x18:  // ↑
    case 0x1E:  // ▲
      return {'^', false};
    case 0x19:  // ↓
    case 0x1F:  // ▼
      return {'v', false};
    // Glyphs the line-drawing set has a form of.
    case 0x04:  // ♦
      return {'`', true};
    case 0x9C:  // £
      return {'}', true};
    case 0xE3:  // π
      return {'{', true};
    case 0xF1:  // ±
      return {'g', true};
    case 0xF2:  // ≥
      return {'z', true};
    case 0xF3:  // ≤
      return {'y', true};
    case 0xF8:  // °
      return {'f', true};
    case 0xF9:  // ∙
    case 0xFA:  // ·
      return {'~', true};
    default:
      break;
  }
  if (byte >= 0xB0 && byte <= 0xDA) return {kLines[byte - 0xB0], true};
  if (byte >= 0x80 && byte <= 0xA5) return {kLetters[byte - 0x80], false};
  return {'?', false};
}

void GlyphEncoder::Select(std::string& out, Set set) {
  if (set_ == set) return;
  out += set == Set::Lines ? kSelectLines : kSelectAscii;
  set_ = set;
}

const std::array<Utf8Glyph, 256> kUtf8Glyphs = [] {
  std::array<Utf8Glyph, 256> glyphs{};
  for (int byte = 0; byte < 256; ++byte) {
    std::string utf8;
    AppendUtf8(utf8, Cp437ToUnicode(static_cast<std::uint8_t>(byte)));
    Utf8Glyph& glyph = glyphs[byte];
    glyph.size = static_cast<std::uint8_t>(utf8.copy(glyph.bytes, sizeof glyph.bytes));
  }
  return glyphs;
}();

void GlyphEncoder::AppendAscii(std::string& out, std::uint8_t byte) {
  const AsciiGlyph glyph = AsciiGlyphOf(byte);
  Select(out, glyph.lineDrawing ? Set::Lines : Set::Ascii);
  out += glyph.ch;
}

void GlyphEncoder::EndLineDrawing(std::string& out) {
  if (set_ == Set::Lines) Select(out, Set::Ascii);
}

}  // namespace platform
