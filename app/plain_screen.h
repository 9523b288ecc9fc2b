// The small screen routines the reader's screens call before they write
// plain messages, and the wait for a key after one.
#pragma once

#include "tui/screen_service.h"

namespace app {

// Start-up colours, cleared text window, normal cursor, blinking on.
void ResetScreen(tui::Screen& screen);
// The whole screen as the text window, then ResetScreen.
void ResetFullScreen(tui::Screen& screen);

// Reads one keystroke whole: a second read takes the scan code of an extended key.
void WaitForKeystroke(tui::Screen& screen);

}  // namespace app
