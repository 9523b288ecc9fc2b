// What the terminal shows while it is too small for the 80 x 25 screen: the
// part of the screen that fits, its last row given over to a notice of the
// size it has and the size needed ("60 x 20: playreader needs 80 x 25;
// enlarge the window") in reverse video. Keys act as always, and what they
// do shows in the part that fits; once the terminal is large enough the last
// row is the screen's again.
#pragma once

#include "platform/renderer.h"
#include "platform/screen_buffer.h"

namespace platform {

// Whether the whole screen fits on a terminal of that size.
bool FitsScreen(TerminalSize size);

// The attribute of the notice row: black on light grey, reverse video in
// monochrome too.
inline constexpr std::uint8_t kSizeNoticeAttr = 0x70;

// `screen` as a terminal of that size shows it: the notice, cut to the
// terminal's width, on its last row (the screen's 25th when it has more);
// the cursor hidden when it stands on that row.
ScreenBuffer WithSizeNotice(const ScreenBuffer& screen, TerminalSize size);

}  // namespace platform
