// Window boxes: framed rectangles that save the screen beneath them when
// shown and give it back when hidden. Shown boxes form a stack; the inside of
// the top box is the text window.
#pragma once

#include <cstdint>
#include <string_view>

#include "tui/screen_service.h"

namespace tui {

struct WindowBox;  // opaque; lives in memory taken from the memory service

// Creates a hidden box with a copy of FrameChars and of the header (cut to 255
// characters). Framed only if 3 x 3 or more. keepContents: the inside is kept
// when the box is hidden and given back when it is shown again. False (and
// box null) if memory is short or the rectangle is not wholly on the screen.
bool CreateWindowBox(WindowBox*& box, int left, int top, int right, int bottom, bool framed,
                     bool clearWhenShown, bool keepContents, std::uint8_t textAttr,
                     std::uint8_t frameAttr, std::uint8_t headerAttr, std::string_view header);
// Saves the screen beneath it, the cursor position, the text window and
// the current attribute; draws frame and header in the box's frame
// characters; makes the inside the text window and the text attribute the
// current one; gives back the kept inside, or else clears it if asked; pushes
// the box on the screen's stack. True at once for a shown box; false for
// none, or if memory is short for the saved screen (nothing changes then).
bool ShowWindowBox(Screen& screen, WindowBox* box);
// Restores what was beneath the screen's top box, and the text window,
// cursor position and current attribute it saved, and pops it; null when
// none is shown.
WindowBox* HideTopWindowBox(Screen& screen);
// Releases a hidden box and sets the handle to null; a shown box stays as it is.
void FreeWindowBox(WindowBox*& box);

// Geometry and settings of a box (not null), for the pick list and the viewer.
struct WindowBoxInfo {
  int left, top, right, bottom;  // outer rectangle
  bool framed;
  bool shown;
  std::uint8_t textAttr, frameAttr, headerAttr;
  FrameCharSet frameChars;
};
WindowBoxInfo GetWindowBoxInfo(const WindowBox* box);

}  // namespace tui
