// Window boxes: framed rectangles that save the screen beneath them when
// shown and give it back when hidden. Shown boxes form a stack; the inside of
// the top box is the text window.
#pragma once

#include <cstdint>
#include <string_view>

#include "tui/screen_service.h"

namespace tui {

struct WindowBox;  // opaque; lives in memory taken from the memory service

// Empties the stack of shown boxes (at start).
void InitWindowService();

// Creates a box with a copy of FrameChars. Framed only if 3 x 3 or more.
// False (and box null) if memory is short or the rectangle is off the screen.
bool CreateWindowBox(WindowBox*& box, int left, int top, int right, int bottom, bool framed,
                     bool clearWhenShown, bool keepContents, std::uint8_t textAttr,
                     std::uint8_t frameAttr, std::uint8_t headerAttr, std::string_view header);
// Saves the screen beneath it, the cursor, the text window and CurrentAttr;
// draws frame and header; clears the inside if asked; makes the inside the
// text window and the text attribute CurrentAttr; pushes the box. False if
// memory is short for the saved screen (nothing changes then).
bool ShowWindowBox(WindowBox* box);
// Restores what was beneath the top box and pops it; null when none is shown.
WindowBox* HideTopWindowBox();
// Releases a hidden box and sets the handle to null.
void FreeWindowBox(WindowBox*& box);

// Geometry and settings of a box, for the pick list and the viewer.
struct WindowBoxInfo {
  int left, top, right, bottom;  // outer rectangle
  bool framed;
  bool shown;
  std::uint8_t textAttr, frameAttr, headerAttr;
  FrameCharSet frameChars;
};
WindowBoxInfo GetWindowBoxInfo(const WindowBox* box);
WindowBox* TopWindowBox();

}  // namespace tui
