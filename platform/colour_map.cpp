#include "platform/colour_map.h"

namespace platform {
namespace {

// Luminance of the 16 colours (their usual RGB values, Rec. 601 weights, 0-255).
constexpr int kLuminance[16] = {0,  19,  100, 119, 51,  70,  101, 170,
                                85, 104, 185, 204, 136, 155, 236, 255};

}  // namespace

// The monochrome attributes are normal, bright, underline, reverse and
// invisible, each possibly blinking. This program was designed in colour, so
// the mapping keeps apart what the colours keep apart:
// - foreground and background the same colour: invisible (0x00), as in colour;
// - a coloured background behind a bright or a darker foreground is a bar
//   (a heading, a highlighted entry: 0x1E, 0x2E, 0x70): reverse (0x70);
// - on black, a blue foreground underlines (0x01, bright 0x09);
// - otherwise bright foregrounds (but dark grey) are bright (0x0F), the rest
//   normal (0x07).
// Bit 7 stays, for blink. Every result maps to itself.
std::uint8_t MapColour(std::uint8_t attr, bool monochrome) {
  if (!monochrome) return attr;
  std::uint8_t blink = attr & 0x80;
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  if (fg == bg) return blink;
  bool brightFg = (fg & 0x08) != 0 && fg != 0x08;
  if (bg != 0 && (brightFg || kLuminance[bg] > kLuminance[fg])) return blink | 0x70;
  if (bg == 0 && (fg & 0x07) == 1) return static_cast<std::uint8_t>(blink | (fg & 0x08) | 0x01);
  return static_cast<std::uint8_t>(blink | (brightFg ? 0x0F : 0x07));
}

}  // namespace platform
