/*
 * Keeps a text-mode display as an array of character cells and changes it in memory; the console
 * gets the buffer when a key is read, so drawing calls between two reads reach it together. Text
 * output goes through the cursor, the current attribute and the text window, wrapping and
 * scrolling inside that window. Absolute writes, frames and rectangle copies bypass all three and
 * leave the cursor alone. Key reading shares one pending scan code between its two forms, so a key
 * half read by one can be finished by the other.
 */
#include "tui/screen_service.h"

#include <algorithm>

#include "platform/colour_map.h"

namespace tui {

// Read afresh at each DrawFrame call, so a change affects later frames and leaves cells already
// drawn as they are.
FrameCharSet FrameChars = kDefaultFrameChars;

namespace {

// The attribute a new screen starts in: the terminal's own default colours,
// light grey on black.
constexpr std::uint8_t kStartAttr = 0x07;

}  // namespace

std::size_t ScreenCellBytes(int left, int top, int right, int bottom) {
  // Each side is raised to 0 before the conversion to an unsigned type; a negative extent would
  // otherwise turn into a huge size.
  return static_cast<std::size_t>(std::max(right - left + 1, 0)) *
         static_cast<std::size_t>(std::max(bottom - top + 1, 0)) * sizeof(platform::Cell);
}

Screen::Screen(platform::Console& console)
    : console_(console),
      monochrome_(console.Monochrome()),
      normalAttr_(kStartAttr),
      currentAttr_(kStartAttr) {
  for (auto& row : buffer_.cells) row.fill({' ', kStartAttr});
}

void Screen::ScrollWindowUp() {
  auto& s = buffer_;
  const TextWindow& w = window_;
  // Runs from the top down, so each row is read before it is overwritten. The other direction
  // would spread the bottom row over the whole window.
  for (int r = w.top; r < w.bottom; ++r)
    for (int c = w.left; c <= w.right; ++c) s.At(c, r) = s.At(c, r + 1);
  for (int c = w.left; c <= w.right; ++c) s.At(c, w.bottom) = {' ', currentAttr_};
}

void Screen::LineFeed() {
  auto& s = buffer_;
  // At or below the bottom row the cursor stays on that row and the contents move instead.
  if (s.cursorRow >= window_.bottom) {
    s.cursorRow = window_.bottom;
    ScrollWindowUp();
  } else {
    ++s.cursorRow;
  }
}

void Screen::SetTextWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > ScreenColumns || bottom > ScreenRows || left > right ||
      top > bottom)
    return;
  window_ = {left, top, right, bottom};
  buffer_.cursorColumn = left;
  buffer_.cursorRow = top;
}

void Screen::ClearScreen() {
  auto& s = buffer_;
  const TextWindow& w = window_;
  if (w.left <= w.right && w.top <= w.bottom) {
    // The first row is filled, the others are copies of it.
    const std::size_t width = static_cast<std::size_t>(w.right - w.left + 1);
    platform::Cell* first = &s.At(w.left, w.top);
    std::fill_n(first, width, platform::Cell{' ', currentAttr_});
    for (int r = w.top + 1; r <= w.bottom; ++r) std::copy_n(first, width, &s.At(w.left, r));
  }
  s.cursorColumn = w.left;
  s.cursorRow = w.top;
}

void Screen::MoveCursor(int column, int row) {
  // Window-relative 1 is the window's first column: with left = 10, column 3 gives 12.
  int c = window_.left + column - 1;
  int r = window_.top + row - 1;
  if (column < 1 || row < 1 || c > window_.right || r > window_.bottom) return;
  buffer_.cursorColumn = c;
  buffer_.cursorRow = r;
}

int Screen::CursorColumn() const { return buffer_.cursorColumn - window_.left + 1; }
int Screen::CursorRow() const { return buffer_.cursorRow - window_.top + 1; }

void Screen::SetTextColour(int colour) {
  std::uint8_t fg = static_cast<std::uint8_t>(colour & 0x0F);
  // Bit 7 is cleared by the 0x70 mask below and set again only here, so a colour under 16 also
  // ends a previous blink. Colour 20 on attribute 0x17 gives 0x84, then 0x94.
  if (colour >= 16) fg |= 0x80;
  currentAttr_ = static_cast<std::uint8_t>((currentAttr_ & 0x70) | fg);
}

void Screen::SetBackColour(int colour) {
  // The 0x8F mask keeps the foreground and bit 7, so the order of the two colour calls does not
  // matter.
  currentAttr_ = static_cast<std::uint8_t>((currentAttr_ & 0x8F) | ((colour & 7) << 4));
}

void Screen::WriteText(std::string_view text) {
  auto& s = buffer_;
  const TextWindow& w = window_;
  // A cursor left outside the window (the window changed under it) starts
  // over at the window's top-left rather than writing outside it.
  if (s.cursorColumn < w.left || s.cursorColumn > w.right || s.cursorRow < w.top ||
      s.cursorRow > w.bottom) {
    s.cursorColumn = w.left;
    s.cursorRow = w.top;
  }
  for (char ch : text) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (b == 13) {
      s.cursorColumn = w.left;
    } else if (b == 10) {
      LineFeed();
    } else {
      s.At(s.cursorColumn, s.cursorRow) = {b, currentAttr_};
      // The wrap happens as soon as the right column is filled, not at the next character. A text
      // exactly as wide as the window therefore leaves a blank line after WriteLine, and filling
      // the bottom-right cell scrolls at once.
      if (++s.cursorColumn > w.right) {
        s.cursorColumn = w.left;
        LineFeed();
      }
    }
  }
}

void Screen::WriteLine(std::string_view text) {
  WriteText(text);
  WriteText("\r\n");
}

void Screen::WriteAt(std::string_view text, int row, int column, std::uint8_t attr) {
  // The cells are one run: a text that passes the right edge goes on in the
  // next row, and nothing is written past the last cell.
  if (row < 1 || column < 1 || row > ScreenRows || column > ScreenColumns) return;
  // A 0-based position in the row-by-row run of cells: row 2, column 3 gives ScreenColumns + 2.
  // Codes 13 and 10 are stored as ordinary characters here.
  int index = (row - 1) * ScreenColumns + (column - 1);
  for (char ch : text) {
    if (index >= ScreenRows * ScreenColumns) break;
    buffer_.cells[index / ScreenColumns][index % ScreenColumns] = {static_cast<std::uint8_t>(ch),
                                                                   attr};
    ++index;
  }
}

void Screen::WriteInWindow(std::string_view text, int row, int column, std::uint8_t attr,
                           std::uint8_t look) {
  int r = window_.top + row - 1;
  if (row < 1 || r > window_.bottom || column < 1) return;
  const std::uint8_t shown = MapColour(attr);
  for (char ch : text) {
    int c = window_.left + column - 1;
    if (c > window_.right) break;
    buffer_.At(c, r) = {static_cast<std::uint8_t>(ch), shown, look};
    ++column;
  }
}

std::uint8_t Screen::MapColour(std::uint8_t attr) const {
  return platform::MapColour(attr, monochrome_);
}

void Screen::DrawFrame(int left, int top, int right, int bottom, std::uint8_t frameAttr,
                       std::uint8_t headerAttr, std::string_view header) {
  // A rectangle reaching off the screen is clamped, so its border appears along the screen edge.
  left = std::max(left, 1);
  top = std::max(top, 1);
  right = std::min(right, ScreenColumns);
  bottom = std::min(bottom, ScreenRows);
  if (right - left < 1 || bottom - top < 1) return;
  auto& s = buffer_;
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
  // An odd remainder goes to the right: left 10, width 20 and a 5-character header give column 17,
  // with 6 line cells before it and 7 after.
  const int column = left + (width - static_cast<int>(header.size())) / 2;
  WriteAt(header, top, column, headerAttr);
}

std::uint8_t Screen::ReadKeyCode() {
  if (pendingScan_ != 0) {
    std::uint8_t scan = pendingScan_;
    pendingScan_ = 0;
    return scan;
  }
  KeyWord k = console_.ReadKey(buffer_);
  if (platform::KeyChar(k) == 0) {
    // Kept for the next read by either method; 0 means nothing is pending.
    pendingScan_ = platform::KeyScan(k);
    return 0;
  }
  return platform::KeyChar(k);
}

KeyWord Screen::ReadKeyWord() {
  if (pendingScan_ != 0) {
    // Rebuilds the whole key from its second half, as the caller of ReadKeyCode has already
    // received the 0.
    KeyWord k = platform::ExtendedKey(pendingScan_);
    pendingScan_ = 0;
    return k;
  }
  return console_.ReadKey(buffer_);
}

CursorState Screen::SaveCursor() const {
  return {buffer_.cursorColumn, buffer_.cursorRow, CursorHidden()};
}

void Screen::RestoreCursor(const CursorState& cursor) {
  if (cursor.hidden)
    HideCursor();
  else
    NormalCursor();
  buffer_.cursorColumn = cursor.column;
  buffer_.cursorRow = cursor.row;
}

void Screen::SaveScreenCells(int left, int top, int right, int bottom, platform::Cell* to) const {
  // Without this check the copy would get a reversed range; top below bottom simply runs no loop.
  if (left > right) return;
  for (int r = top; r <= bottom; ++r)
    to = std::copy(&buffer_.At(left, r), &buffer_.At(right, r) + 1, to);
}

void Screen::RestoreScreenCells(int left, int top, int right, int bottom,
                                const platform::Cell* from) {
  if (left > right) return;
  const std::size_t width = static_cast<std::size_t>(right - left + 1);
  // Rows are packed without gaps, so the rectangle must have the width and height it was saved
  // with.
  for (int r = top; r <= bottom; ++r, from += width)
    std::copy(from, from + width, &buffer_.At(left, r));
}

}  // namespace tui
