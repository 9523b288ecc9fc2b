// The text screen as a plain value: 80 x 25 cells, each a code page 437
// character byte, an attribute byte and the look flags a cell may carry
// beside its colours, plus the cursor and the blink switch.
// It does no I/O; a Console presents it.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

inline constexpr int ScreenColumns = 80;
inline constexpr int ScreenRows = 25;

// Look flags: shown beside the colours on a colour display; on a monochrome
// one a cell with any of them shows them alone, in place of what its
// attribute maps to.
inline constexpr std::uint8_t kLookBold = 0x01;
inline constexpr std::uint8_t kLookUnderline = 0x02;
inline constexpr std::uint8_t kLookReverse = 0x04;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  std::uint8_t look = 0;  // kLook flags
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape : std::uint8_t { Hidden, Underline };

struct ScreenBuffer {
  // cells[row][column], both counted from 0 here; the services above count from 1.
  std::array<std::array<Cell, ScreenColumns>, ScreenRows> cells{};
  int cursorColumn = 1;  // 1-based
  int cursorRow = 1;     // 1-based
  CursorShape cursorShape = CursorShape::Underline;
  bool blinkOn = true;  // attribute bit 7 blinks; off: bit 7 brightens the background

  Cell& At(int column, int row) { return cells[row - 1][column - 1]; }  // 1-based
  const Cell& At(int column, int row) const { return cells[row - 1][column - 1]; }
  friend bool operator==(const ScreenBuffer&, const ScreenBuffer&) = default;
};

}  // namespace platform
