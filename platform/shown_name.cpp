#include "platform/shown_name.h"

#include <cstdint>

#include "platform/cp437.h"
#include "platform/glyph_encoding.h"

namespace platform {
namespace {

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

void AppendHexEscape(std::string& out, std::uint8_t byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

std::string ShownName(std::string_view name, bool utf8) {
  std::string out;
  out.reserve(name.size());
  while (!name.empty()) {
    char32_t c = static_cast<std::uint8_t>(name[0]);
    std::size_t length = 1;
    if (utf8) length = DecodeUtf8Character(name, c);
    if (length == 0 || IsControl(c)) {
      // Not a character: its first byte alone, so that what follows it is
      // looked at afresh. A control character: each of its bytes.
      const std::size_t escaped = length == 0 ? 1 : length;
      for (std::size_t k = 0; k < escaped; ++k)
        AppendHexEscape(out, static_cast<std::uint8_t>(name[k]));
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
