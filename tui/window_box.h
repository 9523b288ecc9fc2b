// Window boxes: framed rectangles that save the screen beneath them when
// shown and give it back when hidden. Shown boxes form a stack on their
// screen, the newest on top; the inside of the top box is the text window.
// A box is hidden, at the latest, when it goes; boxes are shown and hidden
// in stack order (the one hidden is always the top one).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/memory_service.h"
#include "tui/screen_service.h"

namespace tui {

// Geometry and settings of a box, for the pick list and the viewer.
struct WindowBoxInfo {
  int left, top, right, bottom;  // outer rectangle
  bool framed;
  bool shown;
  std::uint8_t textAttr, frameAttr, headerAttr;
  FrameCharSet frameChars;
};

class WindowBox {
 public:
  // A hidden box with a copy of FrameChars and of the header (cut to 255
  // characters); framed only if 3 x 3 or more. Not Created() when memory is
  // short for it or the rectangle is not wholly on the screen.
  WindowBox(int left, int top, int right, int bottom, bool framed, bool clearWhenShown,
            std::uint8_t textAttr, std::uint8_t frameAttr, std::uint8_t headerAttr,
            std::string_view header);
  // Hidden first when shown.
  ~WindowBox();
  WindowBox(const WindowBox&) = delete;
  WindowBox& operator=(const WindowBox&) = delete;

  bool Created() const { return record_.Held(); }

  // Saves the screen beneath it, the cursor position, the text window and
  // the current attribute; draws frame and header in the box's frame
  // characters; makes the inside the text window and the text attribute the
  // current one; clears the inside if asked; pushes the box on the screen's
  // stack. True at once for a shown box; false for a box not created, or if
  // memory is short for the saved screen (nothing changes then).
  bool Show(Screen& screen);
  // Restores what was beneath the box, and the text window, cursor position
  // and current attribute it saved, and pops it. Nothing for a hidden box.
  void Hide();
  bool Shown() const { return screen_ != nullptr; }

  WindowBoxInfo Info() const;

 private:
  TextWindow Inside() const;

  int left_, top_, right_, bottom_;
  bool framed_, clearWhenShown_;
  std::uint8_t textAttr_, frameAttr_, headerAttr_;
  FrameCharSet frameChars_;
  std::string header_;
  // The box's own share of the memory service: a shortage can refuse a box
  // before it is shown.
  platform::MemoryBlock record_;
  // While shown: its screen, the cells beneath and what to give back on hiding.
  Screen* screen_ = nullptr;
  platform::MemoryBlock beneath_;
  TextWindow savedWindow_{};
  int savedCursorColumn_ = 0, savedCursorRow_ = 0;
  std::uint8_t savedAttr_ = 0;
  WindowBox* below_ = nullptr;
};

}  // namespace tui
