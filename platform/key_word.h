// A key as the PC keyboard gives it: the character in the low byte, or 0 in
// the low byte and the keyboard scan code in the high byte.
#pragma once

#include <cstdint>

namespace platform {

using KeyWord = std::uint16_t;

constexpr std::uint8_t KeyChar(KeyWord k) { return static_cast<std::uint8_t>(k & 0xFF); }
constexpr std::uint8_t KeyScan(KeyWord k) { return static_cast<std::uint8_t>(k >> 8); }
constexpr KeyWord ExtendedKey(std::uint8_t scan) { return static_cast<KeyWord>(scan << 8); }

}  // namespace platform
