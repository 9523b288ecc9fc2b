#include "platform/shown_name.h"

#include <cstdint>

#include "platform/glyph_encoding.h"

namespace platform {
namespace {

void AppendEscaped(std::string& out, std::uint8_t byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

bool IsContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The length of the UTF-8 character at the start of `s`, and its code point;
// 0 when its first byte begins no well-formed character.
std::size_t Utf8CharacterAt(std::string_view s, char32_t& codePoint) {
  const auto b0 = static_cast<std::uint8_t>(s[0]);
  std::size_t length;
  char32_t least;
  if (b0 < 0x80) {
    codePoint = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, least = 0x80, codePoint = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, least = 0x800, codePoint = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, least = 0x10000, codePoint = b0 & 0x07;
  } else {
    return 0;  // a continuation byte, an overlong lead (0xC0, 0xC1) or past U+10FFFF
  }
  if (s.size() < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<std::uint8_t>(s[k]);
    if (!IsContinuation(b)) return 0;
    codePoint = (codePoint << 6) | (b & 0x3F);
  }
  if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return 0;
  return length;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::string ShownName(std::string_view name, bool utf8) {
  std::string out;
  out.reserve(name.size());
  while (!name.empty()) {
    char32_t c = static_cast<std::uint8_t>(name[0]);
    std::size_t length = 1;
    if (utf8) length = Utf8CharacterAt(name, c);
    if (length == 0 || IsControl(c)) {
      // Not a character: its first byte alone, so that what follows it is
      // looked at afresh. A control character: each of its bytes.
      const std::size_t escaped = length == 0 ? 1 : length;
      for (std::size_t k = 0; k < escaped; ++k)
        AppendEscaped(out, static_cast<std::uint8_t>(name[k]));
      name.remove_prefix(escaped);
      continue;
    }
    if (c == '\\') out += '\\';
    out.append(name.substr(0, length));
    name.remove_prefix(length);
  }
  return out;
}

std::string ShownName(std::string_view name) {
  static const bool utf8 = LocaleIsUtf8();
  return ShownName(name, utf8);
}

}  // namespace platform
