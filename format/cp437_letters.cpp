/*
 * Classifies and converts single bytes of code page 437 by fixed ranges and one table of case
 * pairs, which the two conversions search in opposite directions. Base letters build on these: a
 * 256-entry table is filled from the letter test, the upper-case conversion and the platform's
 * base letters, and lookups then only index it.
 */
#include "format/cp437_letters.h"

#include <array>
#include <string_view>

#include "platform/base_letters.h"
#include "platform/cp437.h"

namespace format {
namespace {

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

// The gaps between the runs hold upper-case letters, such as 0x8E to 0x90 and 0x92.
bool IsAccentedLower(std::uint8_t b) {
  return (b >= 0x81 && b <= 0x8D) || b == 0x91 || (b >= 0x93 && b <= 0x98) ||
         (b >= 0xA0 && b <= 0xA4) || b == 0xE1;
}
bool IsAccentedUpper(std::uint8_t b) {
  return b == 0x80 || b == 0x8E || b == 0x8F || b == 0x90 || b == 0x92 || b == 0x99 || b == 0x9A ||
         b == 0xA5;
}

std::array<std::uint8_t, 256> MakeBaseTable() {
  std::array<std::uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    table[b] = Cp437ToUpper(byte);
    if (byte < 0x80 || !IsCp437Letter(byte)) continue;
    const std::string_view base = platform::BaseLetters(platform::Cp437ToUnicode(byte));
    // Replaces the upper-case default only for a single base letter: ë (0x89) has no case pair but
    // becomes 'E', while æ (0x91) keeps the 0x92 set above.
    if (base.size() == 1) table[b] = Cp437ToUpper(static_cast<std::uint8_t>(base[0]));
  }
  return table;
}

}  // namespace

bool IsCp437Lower(std::uint8_t b) { return (b >= 'a' && b <= 'z') || IsAccentedLower(b); }
bool IsCp437Upper(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || IsAccentedUpper(b); }
bool IsCp437Letter(std::uint8_t b) { return IsCp437Lower(b) || IsCp437Upper(b); }

std::uint8_t Cp437ToUpper(std::uint8_t b) {
  if (b >= 'a' && b <= 'z') return static_cast<std::uint8_t>(b - 'a' + 'A');
  for (const auto& pair : kCasePairs)
    if (pair[1] == b) return pair[0];
  return b;
}

std::uint8_t Cp437ToLower(std::uint8_t b) {
  if (b >= 'A' && b <= 'Z') return static_cast<std::uint8_t>(b - 'A' + 'a');
  for (const auto& pair : kCasePairs)
    if (pair[0] == b) return pair[1];
  return b;
}

std::uint8_t Cp437ToBase(std::uint8_t b) {
  // Built on the first call and kept for later ones.
  static const std::array<std::uint8_t, 256> kBase = MakeBaseTable();
  return kBase[b];
}

}  // namespace format
