/*
 * Gives the screen a known plain state before messages.
 */
#include "app/plain_screen.h"

namespace app {

void ResetScreen(tui::Screen& screen) {
  screen.NormalColours();
  screen.ClearScreen();
  screen.NormalCursor();
  screen.SetBlinkMode(true);
}

void ResetFullScreen(tui::Screen& screen) {
  // Widened first, because ClearScreen in ResetScreen clears just the text window.
  screen.SetTextWindow(1, 1, tui::ScreenColumns, tui::ScreenRows);
  ResetScreen(screen);
}

void WaitForKeystroke(tui::Screen& screen) {
  if (screen.ReadKeyCode() == 0) screen.ReadKeyCode();
}

}  // namespace app
