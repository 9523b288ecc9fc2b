// The screen the text-mode interface draws on: the cells, the text window,
// the current colours, text output at the cursor, absolute and
// window-relative writes, frames, the cursor, the blink switch, the stack of
// shown window boxes and reading keys. Positions are 1-based columns and rows.
//
// The program makes one Screen over its console at start; a test makes one
// over a headless console. Everything that draws is handed the Screen it
// draws on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/console.h"
#include "platform/key_word.h"
#include "platform/screen_buffer.h"

namespace tui {

using platform::KeyWord;
using platform::ScreenColumns;
using platform::ScreenRows;

// The six frame characters a new window box copies, in this order.
struct FrameCharSet {
  std::uint8_t topLeft, bottomLeft, topRight, bottomRight, horizontal, vertical;
  friend bool operator==(const FrameCharSet&, const FrameCharSet&) = default;
};
inline constexpr FrameCharSet kDefaultFrameChars{0xD5, 0xD4, 0xB8, 0xBE, 0xCD, 0xB3};
inline constexpr FrameCharSet kDoubleLineFrameChars{0xC9, 0xC8, 0xBB, 0xBC, 0xCD, 0xBA};

// The frame characters that frames are drawn in and that a new window box
// copies; program-wide, kDefaultFrameChars at start.
extern FrameCharSet FrameChars;

struct TextWindow {
  int left, top, right, bottom;
};

// The cursor as it stands: its screen position and whether it is hidden.
struct CursorState {
  int column, row;
  bool hidden;
};

class WindowBox;

// The size of a copy of a screen rectangle (SaveScreenCells), 0 for a
// rectangle without columns or rows.
std::size_t ScreenCellBytes(int left, int top, int right, int bottom);

class Screen {
 public:
  // A blank screen in light grey on black, the whole of it as the text
  // window, that attribute as the current one and as the one NormalColours
  // gives back, the underline cursor at the top-left, blinking on. The
  // console must outlive the screen.
  explicit Screen(platform::Console& console);
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  platform::ScreenBuffer& Buffer() { return buffer_; }
  const platform::ScreenBuffer& Buffer() const { return buffer_; }
  platform::Console& Console() { return console_; }

  TextWindow CurrentTextWindow() const { return window_; }
  // Ignored unless the rectangle is valid on the screen; the cursor goes to its top-left.
  void SetTextWindow(int left, int top, int right, int bottom);

  // Blanks the text window in the current attribute; cursor to its top-left.
  void ClearScreen();
  // Window-relative; ignored outside the window.
  void MoveCursor(int column, int row);
  int CursorColumn() const;  // window-relative
  int CursorRow() const;     // window-relative

  // The attribute that text output and ClearScreen use.
  std::uint8_t CurrentAttr() const { return currentAttr_; }
  void SetCurrentAttr(std::uint8_t attr) { currentAttr_ = attr; }
  // Foreground: colour AND 15, plus bit 7 when the colour is 16 or more.
  void SetTextColour(int colour);
  // Background: colour AND 7.
  void SetBackColour(int colour);
  // Back to the attribute found at start.
  void NormalColours() { currentAttr_ = normalAttr_; }

  // Text output at the cursor in the current attribute, wrapping at the
  // window edge: 13 returns to the left edge, 10 moves down, scrolling the
  // window at its bottom. WriteLine adds the line end (13, 10).
  void WriteText(std::string_view text);
  void WriteLine(std::string_view text = {});

  // Absolute, straight to the screen, cursor unmoved. A text that passes the
  // right edge goes on at the start of the next row; nothing is written past
  // the last cell, nor for a start off the screen.
  void WriteAt(std::string_view text, int row, int column, std::uint8_t attr);
  // Relative to the text window, attribute through MapColour, cut at the
  // window's right edge; nothing for a row outside the window. `look`: the
  // cells' platform::kLook flags.
  void WriteInWindow(std::string_view text, int row, int column, std::uint8_t attr,
                     std::uint8_t look = 0);
  // The attribute as the display shows it (the monochrome equivalent when the
  // console is monochrome).
  std::uint8_t MapColour(std::uint8_t attr) const;
  bool Monochrome() const { return monochrome_; }

  // Border of FrameChars around the rectangle in frameAttr; the header cut to
  // width - 2 and centred on the top line in headerAttr.
  void DrawFrame(int left, int top, int right, int bottom, std::uint8_t frameAttr,
                 std::uint8_t headerAttr, std::string_view header);

  // Presents the screen and waits for a key: the character, or 0 for an
  // extended key and then its scan code at the next call.
  std::uint8_t ReadKeyCode();
  // Presents the screen and waits for a key (a scan code half left by
  // ReadKeyCode is given first as an extended key, without a wait).
  KeyWord ReadKeyWord();

  void HideCursor() { buffer_.cursorShape = platform::CursorShape::Hidden; }
  void NormalCursor() { buffer_.cursorShape = platform::CursorShape::Underline; }  // underline
  bool CursorHidden() const { return buffer_.cursorShape == platform::CursorShape::Hidden; }
  // Puts the cursor at a screen position (not relative to the window).
  void PlaceCursor(int column, int row) {
    buffer_.cursorColumn = column;
    buffer_.cursorRow = row;
  }
  CursorState SaveCursor() const;
  // Hides the cursor or makes it the normal one, as it was, and puts it back
  // at its position.
  void RestoreCursor(const CursorState& cursor);

  // Copies of screen rectangles (screen positions, edges included, wholly on
  // the screen): SaveScreenCells copies the cells row by row to `to`
  // (ScreenCellBytes of room); RestoreScreenCells writes such a copy back.
  void SaveScreenCells(int left, int top, int right, int bottom, platform::Cell* to) const;
  void RestoreScreenCells(int left, int top, int right, int bottom, const platform::Cell* from);
  // On: attribute bit 7 blinks. Off: it brightens the background.
  void SetBlinkMode(bool on) { buffer_.blinkOn = on; }

  // The top of the stack of shown window boxes; null when none is shown.
  const WindowBox* TopWindowBox() const { return topWindowBox_; }

 private:
  friend class WindowBox;  // keeps the stack
  void SetTopWindowBox(WindowBox* box) { topWindowBox_ = box; }

  void ScrollWindowUp();
  void LineFeed();

  platform::Console& console_;
  const bool monochrome_;  // the console's, fixed for its life
  platform::ScreenBuffer buffer_;
  TextWindow window_{1, 1, ScreenColumns, ScreenRows};
  std::uint8_t normalAttr_;
  std::uint8_t currentAttr_;
  // The scan code of an extended key whose first half ReadKeyCode has given.
  std::uint8_t pendingScan_ = 0;
  WindowBox* topWindowBox_ = nullptr;
};

// The cursor's position and shape as they were when the guard was made.
class ScopedCursor {
 public:
  explicit ScopedCursor(Screen& screen) : screen_(screen), saved_(screen.SaveCursor()) {}
  ~ScopedCursor() { screen_.RestoreCursor(saved_); }
  ScopedCursor(const ScopedCursor&) = delete;
  ScopedCursor& operator=(const ScopedCursor&) = delete;

 private:
  Screen& screen_;
  CursorState saved_;
};

}  // namespace tui
