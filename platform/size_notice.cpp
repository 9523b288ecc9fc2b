/*
 * Lays the notice over a copy of the screen, so the caller's buffer keeps the row it covers.
 */
#include "platform/size_notice.h"

#include <algorithm>
#include <string>

namespace platform {

bool FitsScreen(TerminalSize size) {
  return size.columns >= ScreenColumns && size.rows >= ScreenRows;
}

ScreenBuffer WithSizeNotice(const ScreenBuffer& screen, TerminalSize size) {
  ScreenBuffer shown = screen;
  // At least 1, so that a zero size still indexes a real cell; 100 x 20 gives 80 columns, row 20.
  const int columns = std::clamp(size.columns, 1, ScreenColumns);
  const int row = std::clamp(size.rows, 1, ScreenRows);
  std::string text = std::to_string(size.columns) + " x " + std::to_string(size.rows) +
                     ": playreader needs " + std::to_string(ScreenColumns) + " x " +
                     std::to_string(ScreenRows) + "; enlarge the window";
  // Cuts or pads to the width, so no old cell shows beside the notice.
  text.resize(static_cast<std::size_t>(columns), ' ');
  for (int c = 1; c <= columns; ++c)
    shown.At(c, row) =
        Cell{static_cast<std::uint8_t>(text[static_cast<std::size_t>(c - 1)]), kSizeNoticeAttr};
  if (shown.cursorRow == row) shown.cursorShape = CursorShape::Hidden;
  return shown;
}

}  // namespace platform
