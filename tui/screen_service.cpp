#include "tui/screen_service.h"

#include <algorithm>

#include "platform/colour_map.h"
#include "platform/console.h"

namespace tui {

FrameCharSet FrameChars = kDefaultFrameChars;
bool BreakCheck = true;
bool ExplodeWindows = true;
bool ShadowWindows = false;
std::uint8_t ShadowAttr = 0x08;
std::uint8_t CurrentAttr = 0x07;

namespace {

// The attribute found on the screen at start; the terminal shows its own
// default colours there, which the PC knew as light grey on black.
constexpr std::uint8_t kStartAttr = 0x07;

std::uint8_t normalAttr = kStartAttr;
TextWindow window{1, 1, ScreenColumns, ScreenRows};
// The scan code of an extended key whose first half ReadKeyCode has given.
std::uint8_t pendingScan = 0;
bool mouseShown = false;

platform::ScreenBuffer& Scr() { return platform::Screen(); }

void ScrollWindowUp() {
  auto& s = Scr();
  for (int r = window.top; r < window.bottom; ++r)
    for (int c = window.left; c <= window.right; ++c) s.At(c, r) = s.At(c, r + 1);
  for (int c = window.left; c <= window.right; ++c) s.At(c, window.bottom) = {' ', CurrentAttr};
}

void LineFeed() {
  auto& s = Scr();
  if (s.cursorRow >= window.bottom) {
    s.cursorRow = window.bottom;
    ScrollWindowUp();
  } else {
    ++s.cursorRow;
  }
}

}  // namespace

void InitScreenService() {
  normalAttr = kStartAttr;
  CurrentAttr = kStartAttr;
  window = {1, 1, ScreenColumns, ScreenRows};
  pendingScan = 0;
  mouseShown = false;
  FrameChars = kDefaultFrameChars;
  BreakCheck = true;
  ExplodeWindows = true;
  ShadowWindows = false;
  auto& s = Scr();
  for (auto& row : s.cells) row.fill({' ', kStartAttr});
  s.cursorColumn = 1;
  s.cursorRow = 1;
  s.cursorShape = platform::CursorShape::Underline;
  s.blinkOn = true;
}

TextWindow CurrentTextWindow() { return window; }

void SetTextWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > ScreenColumns || bottom > ScreenRows || left > right ||
      top > bottom)
    return;
  window = {left, top, right, bottom};
  Scr().cursorColumn = left;
  Scr().cursorRow = top;
}

void ClearScreen() {
  auto& s = Scr();
  if (window.left <= window.right && window.top <= window.bottom) {
    // The first row is filled, the others are copies of it.
    const std::size_t width = static_cast<std::size_t>(window.right - window.left + 1);
    platform::Cell* first = &s.At(window.left, window.top);
    std::fill_n(first, width, platform::Cell{' ', CurrentAttr});
    for (int r = window.top + 1; r <= window.bottom; ++r)
      std::copy_n(first, width, &s.At(window.left, r));
  }
  s.cursorColumn = window.left;
  s.cursorRow = window.top;
}

void MoveCursor(int column, int row) {
  int c = window.left + column - 1;
  int r = window.top + row - 1;
  if (column < 1 || row < 1 || c > window.right || r > window.bottom) return;
  Scr().cursorColumn = c;
  Scr().cursorRow = r;
}

int CursorColumn() { return Scr().cursorColumn - window.left + 1; }
int CursorRow() { return Scr().cursorRow - window.top + 1; }

void SetTextColour(int colour) {
  std::uint8_t fg = static_cast<std::uint8_t>(colour & 0x0F);
  if (colour >= 16) fg |= 0x80;
  CurrentAttr = static_cast<std::uint8_t>((CurrentAttr & 0x70) | fg);
}

void SetBackColour(int colour) {
  CurrentAttr = static_cast<std::uint8_t>((CurrentAttr & 0x8F) | ((colour & 7) << 4));
}

void NormalColours() { CurrentAttr = normalAttr; }

void WriteText(std::string_view text) {
  auto& s = Scr();
  // A cursor left outside the window (the window changed under it) starts
  // over at the window's top-left rather than writing outside it.
  if (s.cursorColumn < window.left || s.cursorColumn > window.right || s.cursorRow < window.top ||
      s.cursorRow > window.bottom) {
    s.cursorColumn = window.left;
    s.cursorRow = window.top;
  }
  for (char ch : text) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (b == 13) {
      s.cursorColumn = window.left;
    } else if (b == 10) {
      LineFeed();
    } else {
      s.At(s.cursorColumn, s.cursorRow) = {b, CurrentAttr};
      if (++s.cursorColumn > window.right) {
        s.cursorColumn = window.left;
        LineFeed();
      }
    }
  }
}

void WriteLine(std::string_view text) {
  WriteText(text);
  WriteText("\r\n");
}

void WriteAt(std::string_view text, int row, int column, std::uint8_t attr) {
  // Screen memory is one run of cells: a text that passes the right edge goes
  // on in the next row, and nothing is written past the last cell.
  if (row < 1 || column < 1 || row > ScreenRows || column > ScreenColumns) return;
  int index = (row - 1) * ScreenColumns + (column - 1);
  auto& s = Scr();
  for (char ch : text) {
    if (index >= ScreenRows * ScreenColumns) break;
    s.cells[index / ScreenColumns][index % ScreenColumns] = {static_cast<std::uint8_t>(ch), attr};
    ++index;
  }
}

void WriteInWindow(std::string_view text, int row, int column, std::uint8_t attr) {
  int r = window.top + row - 1;
  if (row < 1 || r > window.bottom || column < 1) return;
  const std::uint8_t shown = MapColour(attr);
  auto& s = Scr();
  for (char ch : text) {
    int c = window.left + column - 1;
    if (c > window.right) break;
    s.At(c, r) = {static_cast<std::uint8_t>(ch), shown};
    ++column;
  }
}

std::uint8_t MapColour(std::uint8_t attr) {
  return platform::MapColour(attr, platform::MonochromeDisplay());
}

void DrawFrame(int left, int top, int right, int bottom, std::uint8_t frameAttr,
               std::uint8_t headerAttr, std::string_view header) {
  left = std::max(left, 1);
  top = std::max(top, 1);
  right = std::min(right, ScreenColumns);
  bottom = std::min(bottom, ScreenRows);
  if (right - left < 1 || bottom - top < 1) return;
  auto& s = Scr();
  const FrameCharSet& f = FrameChars;
  for (int c = left + 1; c < right; ++c) {
    s.At(c, top) = {f.horizontal, frameAttr};
    s.At(c, bottom) = {f.horizontal, frameAttr};
  }
  for (int r = top + 1; r < bottom; ++r) {
    s.At(left, r) = {f.vertical, frameAttr};
    s.At(right, r) = {f.vertical, frameAttr};
  }
  s.At(left, top) = {f.topLeft, frameAttr};
  s.At(left, bottom) = {f.bottomLeft, frameAttr};
  s.At(right, top) = {f.topRight, frameAttr};
  s.At(right, bottom) = {f.bottomRight, frameAttr};
  const int width = right - left + 1;
  if (header.empty() || width <= 2) return;
  if (static_cast<int>(header.size()) > width - 2) header = header.substr(0, width - 2);
  const int column = left + (width - static_cast<int>(header.size())) / 2;
  WriteAt(header, top, column, headerAttr);
}

std::uint8_t ReadKeyCode() {
  if (pendingScan != 0) {
    std::uint8_t scan = pendingScan;
    pendingScan = 0;
    return scan;
  }
  KeyWord k = platform::ActiveConsole().ReadKey();
  if (platform::KeyChar(k) == 0) {
    pendingScan = platform::KeyScan(k);
    return 0;
  }
  return platform::KeyChar(k);
}

KeyWord ReadKeyWord() {
  if (pendingScan != 0) {
    KeyWord k = platform::ExtendedKey(pendingScan);
    pendingScan = 0;
    return k;
  }
  return platform::ActiveConsole().ReadKey();
}

void HideCursor() { Scr().cursorShape = platform::CursorShape::Hidden; }
void NormalCursor() { Scr().cursorShape = platform::CursorShape::Underline; }
bool CursorHidden() { return Scr().cursorShape == platform::CursorShape::Hidden; }

CursorState SaveCursor() { return {Scr().cursorColumn, Scr().cursorRow, CursorHidden()}; }

void RestoreCursor(const CursorState& cursor) {
  if (cursor.hidden)
    HideCursor();
  else
    NormalCursor();
  Scr().cursorColumn = cursor.column;
  Scr().cursorRow = cursor.row;
}

std::size_t ScreenCellBytes(int left, int top, int right, int bottom) {
  return static_cast<std::size_t>(std::max(right - left + 1, 0)) *
         static_cast<std::size_t>(std::max(bottom - top + 1, 0)) * sizeof(platform::Cell);
}

void SaveScreenCells(int left, int top, int right, int bottom, platform::Cell* to) {
  auto& s = Scr();
  if (left > right) return;
  for (int r = top; r <= bottom; ++r) to = std::copy(&s.At(left, r), &s.At(right, r) + 1, to);
}

void RestoreScreenCells(int left, int top, int right, int bottom, const platform::Cell* from) {
  auto& s = Scr();
  if (left > right) return;
  const std::size_t width = static_cast<std::size_t>(right - left + 1);
  for (int r = top; r <= bottom; ++r, from += width) std::copy(from, from + width, &s.At(left, r));
}
void SetBlinkMode(bool on) { Scr().blinkOn = on; }

void HideMouse() { mouseShown = false; }
void ShowMouse() { mouseShown = true; }
bool MouseShown() { return mouseShown; }

}  // namespace tui
