// What the terminal shows while it is too small for the 80 x 25 screen: a
// notice of the size needed and the size it has, in place of a screen cut
// off at the edges. The program goes on working behind it; once the terminal
// is large enough the screen is shown again in full.
#pragma once

#include "platform/renderer.h"
#include "platform/screen_buffer.h"

namespace platform {

// Whether the whole screen fits on a terminal of that size.
bool FitsScreen(TerminalSize size);

// The notice for a terminal of that size ("This window is 60 x 20;
// playreader needs 80 x 25."), its words wrapped to the terminal's width and
// the lines centred in the part of the screen the terminal shows, in the
// normal look and without a cursor. Lines beyond the terminal's last row are
// left out.
ScreenBuffer SizeNotice(TerminalSize size);

}  // namespace platform
