/*
 * Converts between CP437 bytes, Unicode code points and UTF-8, and tests and changes the letter
 * case of CP437 bytes. One 256-entry table serves both directions: indexed by byte it gives the
 * code point, and a copy sorted by code point is searched for the way back. The UTF-8 encoder and
 * decoder work on code points and know nothing of the code page; Cp437ToUtf8 chains the table
 * lookup to the encoder. Case changes stay within bytes and use a small pair table. The sorted
 * copy is the only data built at run time, and it is not changed afterwards.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

// Code page 437 as Unicode code points. 0x00-0x1F and 0x7F are the screen's
// glyphs for those bytes, not control codes; 0x00 is shown as a blank.
// clang-format off
constexpr std::array<char32_t, 256> kCp437 = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

struct ReverseEntry {
  char32_t codePoint;
  std::uint8_t byte;
};

// Sorted by code point, for the binary search of UnicodeToCp437.
std::array<ReverseEntry, 256> BuildReverse() {
  std::array<ReverseEntry, 256> r{};
  for (int i = 0; i < 256; ++i) r[i] = {kCp437[i], static_cast<std::uint8_t>(i)};
  std::sort(r.begin(), r.end(), [](const ReverseEntry& a, const ReverseEntry& b) {
    // U+0020 stands in the table twice, for bytes 0x00 and 0x20. std::sort is not stable, so the
    // byte breaks the tie and keeps the order fixed.
    return a.codePoint < b.codePoint || (a.codePoint == b.codePoint && a.byte < b.byte);
  });
  return r;
}

// The accented letters that come in both cases: {upper, lower}.
constexpr std::array<std::array<std::uint8_t, 2>, 8> kCasePairs = {{
    {0x80, 0x87},
    {0x9A, 0x81},
    {0x90, 0x82},
    {0x8E, 0x84},
    {0x8F, 0x86},
    {0x92, 0x91},
    {0x99, 0x94},
    {0xA5, 0xA4},
}};

// Most of these have no partner in kCasePairs: 0x83 counts as lower case, yet Cp437ToUpper returns
// it unchanged. 0x92 is left out because it is the upper case of 0x91.
bool IsAccentedLower(std::uint8_t b) {
  return (b >= 0x81 && b <= 0x8D) || b == 0x91 || (b >= 0x93 && b <= 0x98) ||
         (b >= 0xA0 && b <= 0xA4) || b == 0xE1;
}
// Exactly the upper-case column of kCasePairs, so the two must change together.
bool IsAccentedUpper(std::uint8_t b) {
  return b == 0x80 || b == 0x8E || b == 0x8F || b == 0x90 || b == 0x92 || b == 0x99 || b == 0x9A ||
         b == 0xA5;
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t byte) { return kCp437[byte]; }

std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint) {
  // Plain ASCII maps to itself (0x20 is the blank, not the glyph of 0x00).
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<std::uint8_t>(codePoint);
  // Built on the first call that gets past the ASCII test, then kept for the life of the program.
  static const std::array<ReverseEntry, 256> reverse = BuildReverse();
  auto it = std::lower_bound(reverse.begin(), reverse.end(), codePoint,
                             [](const ReverseEntry& e, char32_t c) { return e.codePoint < c; });
  // lower_bound stops at the first entry not below the code point, which may be a different one:
  // U+20AC lands on U+2190 and gives nothing. Control codes such as U+0009 also end here, since
  // the table holds glyphs in their place.
  if (it == reverse.end() || it->codePoint != codePoint) return std::nullopt;
  if (codePoint == 0x20) return 0x20;
  return it->byte;
}

// Appends to what `out` already holds. The value is encoded as given, without a test for
// surrogates or for values past U+10FFFF.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+2588, for example, becomes E2 96 88.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// On failure `out` keeps the characters decoded before the bad sequence, so it is complete only
// when the result is true. Empty input succeeds with empty output.
bool DecodeUtf8(std::string_view s, std::u32string& out) {
  out.clear();
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char lead = static_cast<unsigned char>(s[i]);
    int extra;
    char32_t cp;
    if (lead < 0x80) {
      extra = 0;
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      cp = lead & 0x07;
    } else {
      // A continuation byte in lead position, or 0xF8 and above.
      return false;
    }
    // The whole sequence must fit in what remains, which keeps the reads below inside `s`.
    if (s.size() - i <= static_cast<std::size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    // Indexed by the number of continuation bytes: C0 AF would decode to 0x2F, below the 0x80 that
    // a two-byte form must reach, and is refused as overlong.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out += cp;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  // Only a lower bound: a glyph takes one to three bytes in UTF-8.
  out.reserve(bytes.size());
  // Line breaks do not survive: byte 0x0A comes out as the glyph U+25D9.
  for (char b : bytes) AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(b)));
  return out;
}

bool IsCp437Lower(std::uint8_t b) { return (b >= 'a' && b <= 'z') || IsAccentedLower(b); }
bool IsCp437Upper(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || IsAccentedUpper(b); }
bool IsCp437Letter(std::uint8_t b) { return IsCp437Lower(b) || IsCp437Upper(b); }

// 0x82 becomes 0x90; a byte without an upper-case partner, such as 0xE1, comes back as it is.
std::uint8_t Cp437ToUpper(std::uint8_t b) {
  if (b >= 'a' && b <= 'z') return static_cast<std::uint8_t>(b - 'a' + 'A');
  for (const auto& pair : kCasePairs)
    if (pair[1] == b) return pair[0];
  return b;
}

// Every byte that IsCp437Upper accepts has a partner here, so 0x8E becomes 0x84; other bytes come
// back unchanged.
std::uint8_t Cp437ToLower(std::uint8_t b) {
  if (b >= 'A' && b <= 'Z') return static_cast<std::uint8_t>(b - 'A' + 'a');
  for (const auto& pair : kCasePairs)
    if (pair[0] == b) return pair[1];
  return b;
}

}  // namespace platform
