/*
 * Shows a rectangle over the screen and later puts back what it covered. Show saves the cells
 * beneath, the text window, the cursor position and the current attribute, then draws the box and
 * makes its inside the text window. Shown boxes form a stack linked through below_, with its top
 * held by the Screen, and must be hidden in reverse order of showing, because each box's saved
 * cells may contain parts of the boxes under it.
 */
#include "tui/window_box.h"

#include <cassert>
#include <utility>

#include "tui/scoped_settings.h"

namespace tui {

namespace {

constexpr std::size_t kMaxHeaderLength = 255;

bool OnScreen(int left, int top, int right, int bottom) {
  return left >= 1 && top >= 1 && right <= ScreenColumns && bottom <= ScreenRows && left <= right &&
         top <= bottom;
}

}  // namespace

// The frame is dropped below 3 columns or 3 rows, so Inside keeps at least one cell. The frame
// characters are copied now, so later changes to FrameChars do not alter this box.
WindowBox::WindowBox(int left, int top, int right, int bottom, bool framed, bool clearWhenShown,
                     std::uint8_t textAttr, std::uint8_t frameAttr, std::uint8_t headerAttr,
                     std::string_view header)
    : left_(left),
      top_(top),
      right_(right),
      bottom_(bottom),
      framed_(framed && right - left >= 2 && bottom - top >= 2),
      clearWhenShown_(clearWhenShown),
      textAttr_(textAttr),
      frameAttr_(frameAttr),
      headerAttr_(headerAttr),
      frameChars_(FrameChars),
      header_(header.substr(0, kMaxHeaderLength)) {
  if (OnScreen(left, top, right, bottom)) record_ = platform::MemoryBlock(sizeof(WindowBox));
}

WindowBox::~WindowBox() { Hide(); }

TextWindow WindowBox::Inside() const {
  if (framed_) return {left_ + 1, top_ + 1, right_ - 1, bottom_ - 1};
  return {left_, top_, right_, bottom_};
}

bool WindowBox::Show(Screen& screen) {
  if (!Created()) return false;
  if (Shown()) return true;
  // The memory is obtained before anything on the screen changes, so a failure leaves the screen
  // as it was.
  platform::MemoryBlock beneath(ScreenCellBytes(left_, top_, right_, bottom_));
  if (!beneath.Held()) return false;
  screen.SaveScreenCells(left_, top_, right_, bottom_, beneath.As<platform::Cell>());
  beneath_ = std::move(beneath);
  savedWindow_ = screen.CurrentTextWindow();
  savedCursorColumn_ = screen.Buffer().cursorColumn;
  savedCursorRow_ = screen.Buffer().cursorRow;
  savedAttr_ = screen.CurrentAttr();

  if (framed_) {
    // DrawFrame reads the program-wide FrameChars, so the box's own copy stands in for it during
    // the drawing only.
    const ScopedSetting frameChars(FrameChars, frameChars_);
    screen.DrawFrame(left_, top_, right_, bottom_, frameAttr_, headerAttr_, header_);
  }
  const TextWindow inside = Inside();
  screen.SetTextWindow(inside.left, inside.top, inside.right, inside.bottom);
  // Must come before ClearScreen, which fills with the current attribute.
  screen.SetCurrentAttr(textAttr_);
  if (clearWhenShown_) screen.ClearScreen();
  screen_ = &screen;
  below_ = screen.topWindowBox_;
  screen.SetTopWindowBox(this);
  return true;
}

void WindowBox::Hide() {
  if (!Shown()) return;
  Screen& screen = *screen_;
  assert(screen.TopWindowBox() == this);
  screen.RestoreScreenCells(left_, top_, right_, bottom_, beneath_.As<platform::Cell>());
  beneath_ = platform::MemoryBlock();
  screen.SetTextWindow(savedWindow_.left, savedWindow_.top, savedWindow_.right,
                       savedWindow_.bottom);
  // Must follow SetTextWindow, which moves the cursor to the window's top-left.
  screen.PlaceCursor(savedCursorColumn_, savedCursorRow_);
  screen.SetCurrentAttr(savedAttr_);
  screen.SetTopWindowBox(below_);
  below_ = nullptr;
  // Cleared last, since screen refers to the same object throughout; a later Hide, such as the
  // destructor's, then finds nothing to do.
  screen_ = nullptr;
}

WindowBoxInfo WindowBox::Info() const {
  return {left_,   top_,      right_,     bottom_,     framed_,
          Shown(), textAttr_, frameAttr_, headerAttr_, frameChars_};
}

}  // namespace tui
