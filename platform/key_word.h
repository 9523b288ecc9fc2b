// A key word, the program's form of a key: the character in the low byte, or
// 0 in the low byte and the key's scan code in the high byte. The keys the
// program binds or tests by name are named here, once.
#pragma once

#include <cstdint>

namespace platform {

using KeyWord = std::uint16_t;

constexpr std::uint8_t KeyChar(KeyWord k) { return static_cast<std::uint8_t>(k & 0xFF); }
constexpr std::uint8_t KeyScan(KeyWord k) { return static_cast<std::uint8_t>(k >> 8); }
constexpr KeyWord ExtendedKey(std::uint8_t scan) { return static_cast<KeyWord>(scan << 8); }

// Scan codes, the high byte of an extended key. F1 to F10 follow one another,
// and so do Alt+F1 to Alt+F10.
inline constexpr std::uint8_t kScanF1 = 0x3B;
inline constexpr std::uint8_t kScanF2 = 0x3C;
inline constexpr std::uint8_t kScanF3 = 0x3D;
inline constexpr std::uint8_t kScanF4 = 0x3E;
inline constexpr std::uint8_t kScanF10 = 0x44;
inline constexpr std::uint8_t kScanHome = 0x47;
inline constexpr std::uint8_t kScanUp = 0x48;
inline constexpr std::uint8_t kScanPgUp = 0x49;
inline constexpr std::uint8_t kScanLeft = 0x4B;
inline constexpr std::uint8_t kScanRight = 0x4D;
inline constexpr std::uint8_t kScanEnd = 0x4F;
inline constexpr std::uint8_t kScanDown = 0x50;
inline constexpr std::uint8_t kScanPgDn = 0x51;
inline constexpr std::uint8_t kScanAltF1 = 0x68;
inline constexpr std::uint8_t kScanAltF2 = 0x69;
inline constexpr std::uint8_t kScanAltF3 = 0x6A;
inline constexpr std::uint8_t kScanF11 = 0x85;
// The mouse buttons have codes in the same place in the key tables; no
// keyboard gives them.
inline constexpr std::uint8_t kScanMouseLeft = 0xEF;
inline constexpr std::uint8_t kScanMouseRight = 0xEE;
inline constexpr std::uint8_t kScanMouseBoth = 0xED;
// A typed character that code page 437 has no glyph for: the console tells
// which (Console::CharacterWithoutGlyph). Bound to no command.
inline constexpr std::uint8_t kScanNoGlyph = 0xEC;

// Key words of the extended keys above.
inline constexpr KeyWord kKeyF1 = ExtendedKey(kScanF1);
inline constexpr KeyWord kKeyF2 = ExtendedKey(kScanF2);
inline constexpr KeyWord kKeyF3 = ExtendedKey(kScanF3);
inline constexpr KeyWord kKeyF4 = ExtendedKey(kScanF4);
inline constexpr KeyWord kKeyF10 = ExtendedKey(kScanF10);
inline constexpr KeyWord kKeyHome = ExtendedKey(kScanHome);
inline constexpr KeyWord kKeyUp = ExtendedKey(kScanUp);
inline constexpr KeyWord kKeyPgUp = ExtendedKey(kScanPgUp);
inline constexpr KeyWord kKeyLeft = ExtendedKey(kScanLeft);
inline constexpr KeyWord kKeyRight = ExtendedKey(kScanRight);
inline constexpr KeyWord kKeyEnd = ExtendedKey(kScanEnd);
inline constexpr KeyWord kKeyDown = ExtendedKey(kScanDown);
inline constexpr KeyWord kKeyPgDn = ExtendedKey(kScanPgDn);
inline constexpr KeyWord kKeyAltF1 = ExtendedKey(kScanAltF1);
inline constexpr KeyWord kKeyAltF2 = ExtendedKey(kScanAltF2);
inline constexpr KeyWord kKeyAltF3 = ExtendedKey(kScanAltF3);
inline constexpr KeyWord kKeyF11 = ExtendedKey(kScanF11);
inline constexpr KeyWord kKeyNoGlyph = ExtendedKey(kScanNoGlyph);

// Character keys.
inline constexpr KeyWord kKeyEnter = 0x0D;
inline constexpr KeyWord kKeyEsc = 0x1B;

// Ctrl with a letter, 'A' to 'Z': the characters 1 to 26.
constexpr KeyWord CtrlKey(char letter) { return static_cast<KeyWord>(letter - 'A' + 1); }

}  // namespace platform
