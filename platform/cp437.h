// Code page 437, the screen's character set, and UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The glyph of a screen byte (0x01-0x1F and 0x7F as glyphs, not controls, 0x00
// as a blank).
char32_t Cp437ToUnicode(std::uint8_t byte);
// The byte whose glyph is the code point (U+0020 gives 0x20, not 0x00);
// nothing when CP437 has no such glyph.
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint);
void AppendUtf8(std::string& out, char32_t codePoint);
// Decodes UTF-8 into `out`; false at the first malformed, overlong or
// surrogate sequence.
bool DecodeUtf8(std::string_view s, std::u32string& out);
// The length of the UTF-8 character at the start of `s` (not empty), and its
// code point; 0 when its first byte begins no well-formed character (a
// continuation byte, a sequence cut short, overlong, a surrogate or past
// U+10FFFF).
std::size_t DecodeUtf8Character(std::string_view s, char32_t& codePoint);
// Every byte as its glyph, in UTF-8.
std::string Cp437ToUtf8(std::string_view bytes);
// UTF-8 text as the bytes whose glyphs it shows; nothing for text that is
// not UTF-8 or holds a character without a glyph (a tab, say).
std::optional<std::string> Utf8ToCp437(std::string_view utf8);

}  // namespace platform
