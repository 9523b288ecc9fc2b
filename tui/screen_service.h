// Screen and keyboard services of the text-mode interface: the text window,
// the current colours, text output at the cursor, absolute and
// window-relative writes, frames, the cursor, the blink switch and reading
// keys. Positions are 1-based columns and rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

// Program-wide settings of the window service.
extern FrameCharSet FrameChars;  // starts as kDefaultFrameChars
extern bool BreakCheck;          // Ctrl+Break interrupts; on the terminal it never does
extern bool ExplodeWindows;      // window animation: a plain setting, nothing animates
extern bool ShadowWindows;       // window shadow: a plain setting, no shadow is drawn
extern std::uint8_t ShadowAttr;

// The attribute that text output and ClearScreen use.
extern std::uint8_t CurrentAttr;

struct TextWindow {
  int left, top, right, bottom;
};

// Sets up the service: a blank screen, the whole of it as the text window,
// the attribute found at start (light grey on black) as CurrentAttr and as the
// colours that NormalColours gives back, and FrameChars, BreakCheck,
// ExplodeWindows and ShadowWindows at their first values.
void InitScreenService();

TextWindow CurrentTextWindow();
// Ignored unless the rectangle is valid on the screen; the cursor goes to its top-left.
void SetTextWindow(int left, int top, int right, int bottom);

// Blanks the text window in CurrentAttr; cursor to its top-left.
void ClearScreen();
// Window-relative; ignored outside the window.
void MoveCursor(int column, int row);
int CursorColumn();  // window-relative
int CursorRow();     // window-relative

// Foreground: colour AND 15, plus bit 7 when the colour is 16 or more.
void SetTextColour(int colour);
// Background: colour AND 7.
void SetBackColour(int colour);
// Back to the attribute found at start.
void NormalColours();

// Text output at the cursor in CurrentAttr, wrapping at the window edge:
// 13 returns to the left edge, 10 moves down, scrolling the window at its
// bottom. WriteLine adds the line end (13, 10).
void WriteText(std::string_view text);
void WriteLine(std::string_view text = {});

// Absolute, straight to the screen, cursor unmoved. A text that passes the
// right edge goes on at the start of the next row; nothing is written past the
// last cell, nor for a start off the screen.
void WriteAt(std::string_view text, int row, int column, std::uint8_t attr);
// Relative to the text window, attribute through MapColour, cut at the
// window's right edge; nothing for a row outside the window.
void WriteInWindow(std::string_view text, int row, int column, std::uint8_t attr);
// The attribute as the display shows it (the monochrome equivalent on a monochrome display).
std::uint8_t MapColour(std::uint8_t attr);

// Border of FrameChars around the rectangle in frameAttr; the header cut to
// width - 2 and centred on the top line in headerAttr.
void DrawFrame(int left, int top, int right, int bottom, std::uint8_t frameAttr,
               std::uint8_t headerAttr, std::string_view header);

// Waits for a key: the character, or 0 for an extended key and then its scan
// code at the next call.
std::uint8_t ReadKeyCode();
// Waits for a key (a scan code half left by ReadKeyCode is given first as an extended key).
KeyWord ReadKeyWord();

void HideCursor();
void NormalCursor();  // underline cursor
bool CursorHidden();

// The cursor as it stands: its screen position and whether it is hidden.
struct CursorState {
  int column, row;
  bool hidden;
};
CursorState SaveCursor();
// Hides the cursor or makes it the normal one, as it was, and puts it back
// at its position.
void RestoreCursor(const CursorState& cursor);

// Copies of screen rectangles (screen positions, edges included, wholly on
// the screen): SaveScreenCells copies the cells row by row to `to`;
// RestoreScreenCells writes such a copy back. ScreenCellBytes is the size of
// a copy, 0 for a rectangle without columns or rows.
std::size_t ScreenCellBytes(int left, int top, int right, int bottom);
void SaveScreenCells(int left, int top, int right, int bottom, platform::Cell* to);
void RestoreScreenCells(int left, int top, int right, int bottom, const platform::Cell* from);
// On: attribute bit 7 blinks. Off: it brightens the background.
void SetBlinkMode(bool on);

// The mouse pointer. There is a mouse driver stand-in but no pointer is ever
// shown (mouse input is never enabled): ShowMouse records the wish only.
void HideMouse();
void ShowMouse();
bool MouseShown();

}  // namespace tui
