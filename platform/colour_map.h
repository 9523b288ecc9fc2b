// Colour attributes on colour and monochrome displays. With NO_COLOR set the
// terminal console is monochrome (Console::Monochrome) and every attribute is
// shown through the monochrome mapping: normal, bright, underline, reverse,
// invisible, each possibly blinking.
#pragma once

#include <cstdint>

namespace platform {

// The attribute as the display shows it: unchanged on a colour display; on a
// monochrome one, its monochrome equivalent (0x07 normal, 0x0F bright,
// 0x01/0x09 underline, 0x70 reverse, 0x00 invisible, bit 7 kept for blink).
// Idempotent: a monochrome attribute maps to itself.
std::uint8_t MapColour(std::uint8_t attr, bool monochrome);

}  // namespace platform
