#include "tui/window_box.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/memory_service.h"
#include "tui/scoped_settings.h"

namespace tui {

// A box and what it saved. The record and both cell buffers come from the
// memory service; the record is trivially copyable so that it can live there.
struct WindowBox {
  int left, top, right, bottom;
  bool framed, clearWhenShown, keepContents;
  std::uint8_t textAttr, frameAttr, headerAttr;
  FrameCharSet frameChars;
  std::uint8_t headerLength;
  char header[255];
  bool shown;
  // While shown: the screen beneath, and what to give back on hiding.
  platform::Cell* beneath;
  TextWindow savedWindow;
  int savedCursorColumn, savedCursorRow;
  std::uint8_t savedAttr;
  // With keepContents: the inside as it was when last hidden.
  platform::Cell* contents;
  WindowBox* below;
};

namespace {

std::size_t OuterBytes(const WindowBox& b) {
  return ScreenCellBytes(b.left, b.top, b.right, b.bottom);
}

TextWindow Inside(const WindowBox& b) {
  if (b.framed) return {b.left + 1, b.top + 1, b.right - 1, b.bottom - 1};
  return {b.left, b.top, b.right, b.bottom};
}

std::size_t InsideBytes(const WindowBox& b) {
  const TextWindow inside = Inside(b);
  return ScreenCellBytes(inside.left, inside.top, inside.right, inside.bottom);
}

}  // namespace

bool CreateWindowBox(WindowBox*& box, int left, int top_, int right, int bottom, bool framed,
                     bool clearWhenShown, bool keepContents, std::uint8_t textAttr,
                     std::uint8_t frameAttr, std::uint8_t headerAttr, std::string_view header) {
  box = nullptr;
  if (left < 1 || top_ < 1 || right > ScreenColumns || bottom > ScreenRows || left > right ||
      top_ > bottom)
    return false;
  void* memory = platform::AcquireMemory(sizeof(WindowBox));
  if (memory == nullptr) return false;
  auto* b = new (memory) WindowBox{};
  b->left = left;
  b->top = top_;
  b->right = right;
  b->bottom = bottom;
  b->framed = framed && right - left >= 2 && bottom - top_ >= 2;
  b->clearWhenShown = clearWhenShown;
  b->keepContents = keepContents;
  b->textAttr = textAttr;
  b->frameAttr = frameAttr;
  b->headerAttr = headerAttr;
  b->frameChars = FrameChars;
  b->headerLength =
      static_cast<std::uint8_t>(std::min<std::size_t>(header.size(), sizeof b->header));
  std::memcpy(b->header, header.data(), b->headerLength);
  box = b;
  return true;
}

bool ShowWindowBox(Screen& screen, WindowBox* box) {
  if (box == nullptr) return false;
  if (box->shown) return true;
  auto* beneath = static_cast<platform::Cell*>(platform::AcquireMemory(OuterBytes(*box)));
  if (beneath == nullptr) return false;
  screen.SaveScreenCells(box->left, box->top, box->right, box->bottom, beneath);
  box->beneath = beneath;
  box->savedWindow = screen.CurrentTextWindow();
  box->savedCursorColumn = screen.Buffer().cursorColumn;
  box->savedCursorRow = screen.Buffer().cursorRow;
  box->savedAttr = screen.CurrentAttr();

  if (box->framed) {
    const ScopedSetting frameChars(FrameChars, box->frameChars);
    screen.DrawFrame(box->left, box->top, box->right, box->bottom, box->frameAttr, box->headerAttr,
                     std::string_view(box->header, box->headerLength));
  }
  const TextWindow inside = Inside(*box);
  screen.SetTextWindow(inside.left, inside.top, inside.right, inside.bottom);
  screen.SetCurrentAttr(box->textAttr);
  if (box->contents != nullptr) {
    // Give back the inside as it was when the box was last hidden.
    screen.RestoreScreenCells(inside.left, inside.top, inside.right, inside.bottom, box->contents);
  } else if (box->clearWhenShown) {
    screen.ClearScreen();
  }
  box->shown = true;
  box->below = screen.TopWindowBox();
  screen.SetTopWindowBox(box);
  return true;
}

WindowBox* HideTopWindowBox(Screen& screen) {
  WindowBox* box = screen.TopWindowBox();
  if (box == nullptr) return nullptr;
  if (box->keepContents) {
    const TextWindow inside = Inside(*box);
    if (box->contents == nullptr)
      box->contents = static_cast<platform::Cell*>(platform::AcquireMemory(InsideBytes(*box)));
    // Without memory for them the contents are simply not kept.
    if (box->contents != nullptr)
      screen.SaveScreenCells(inside.left, inside.top, inside.right, inside.bottom, box->contents);
  }
  screen.RestoreScreenCells(box->left, box->top, box->right, box->bottom, box->beneath);
  platform::ReleaseMemory(box->beneath, OuterBytes(*box));
  box->beneath = nullptr;
  screen.SetTextWindow(box->savedWindow.left, box->savedWindow.top, box->savedWindow.right,
                       box->savedWindow.bottom);
  screen.PlaceCursor(box->savedCursorColumn, box->savedCursorRow);
  screen.SetCurrentAttr(box->savedAttr);
  box->shown = false;
  screen.SetTopWindowBox(box->below);
  box->below = nullptr;
  return box;
}

void FreeWindowBox(WindowBox*& box) {
  // Only a hidden box can go: a shown one still holds the screen beneath it.
  if (box == nullptr || box->shown) return;
  if (box->contents != nullptr) platform::ReleaseMemory(box->contents, InsideBytes(*box));
  platform::ReleaseMemory(box, sizeof(WindowBox));
  box = nullptr;
}

WindowBoxInfo GetWindowBoxInfo(const WindowBox* box) {
  return {box->left,  box->top,      box->right,     box->bottom,     box->framed,
          box->shown, box->textAttr, box->frameAttr, box->headerAttr, box->frameChars};
}

}  // namespace tui
