#include "tui/menu.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "platform/memory_service.h"
#include "platform/screen_buffer.h"
#include "tui/scoped_settings.h"

namespace tui {

bool MenuHideCursor = true;
MenuHook MenuHelpHook = nullptr;
MenuHook MenuEntryChangedHook = nullptr;

namespace {

constexpr std::size_t kMaxTextLength = 255;

// A text copied into memory of its own; no block for an empty text.
struct TextCopy {
  char* data;
  std::size_t length;
  std::string_view View() const { return {data, length}; }
};

struct MenuBox;

struct MenuEntry {
  int displayPosition;  // row inside a vertical box, 1 = first inner row
  int selectPosition;   // 1-based index of the select letter in the name; 0 = none
  std::uint32_t key;
  TextCopy name, help;
  MenuEntry* next;
  MenuEntry* previous;
  MenuBox* submenu;
  bool enabled;
};

struct MenuBox {
  int left, top, right, bottom;  // outer rectangle, frame included
  int helpRow;                   // 0: no help line
  std::uint8_t orientation;
  FrameCharSet frameChars;
  bool framed;
  MenuColours colours;
  TextCopy header;
  MenuEntry* first;
  MenuEntry* last;
  MenuEntry* current;
  // While displayed: the help row and the rectangle as they were beneath.
  platform::Cell* savedHelpRow;
  platform::Cell* savedArea;
  int savedLeft, savedTop, savedRight, savedBottom;
  bool explode, shadow, sound;  // window settings, all off
  MenuBox* nextOpen;            // open-box stack, newest first
  MenuBox* buildBelow;          // the box that was current when this one was opened
  MenuBox* nextInMenu;          // every box of the menu, for FreeMenu
};

}  // namespace

struct Menu {
  MenuBox* root;
  MenuBox* current;  // being built, or while running the innermost open box
  MenuBox* openStack;
  MenuBox* boxes;
  MenuEntryTextHook entryTextHook;
  MenuKeySet exitKeys;
  bool shown;
  bool autoOpen;  // pull-down state; never set here
};

namespace {

bool errorFlag = false;
Menu* building = nullptr;

template <typename T>
T* AcquireRecord() {
  void* memory = platform::AcquireMemory(sizeof(T));
  if (memory == nullptr) {
    errorFlag = true;
    return nullptr;
  }
  return new (memory) T{};
}

template <typename T>
void ReleaseRecord(T* record) {
  platform::ReleaseMemory(record, sizeof(T));
}

// False (error flag set) when memory is short; the copy is then empty.
bool CopyText(std::string_view text, TextCopy& copy) {
  copy = {nullptr, 0};
  text = text.substr(0, std::min(text.size(), kMaxTextLength));
  if (text.empty()) return true;
  auto* data = static_cast<char*>(platform::AcquireMemory(text.size()));
  if (data == nullptr) {
    errorFlag = true;
    return false;
  }
  std::memcpy(data, text.data(), text.size());
  copy = {data, text.size()};
  return true;
}

void ReleaseText(TextCopy& copy) {
  if (copy.data != nullptr) platform::ReleaseMemory(copy.data, copy.length);
  copy = {nullptr, 0};
}

int FrameWidth(const MenuBox& b) { return b.framed ? 1 : 0; }

void LimitToScreen(MenuBox& b) {
  b.right = std::min(b.right, ScreenColumns);
  b.bottom = std::min(b.bottom, ScreenRows);
}

std::uint8_t Colour(const Screen& screen, const MenuBox& b, MenuColourIndex index) {
  return index == kMenuDisabled ? b.colours[index] : screen.MapColour(b.colours[index]);
}

void DrawEntry(Screen& screen, const Menu& menu, const MenuBox& b, const MenuEntry& e) {
  const int f = FrameWidth(b);
  const int row = b.top + f + e.displayPosition - 1;
  const int column = b.left + f;
  if (row < 1 || row > ScreenRows || column < 1 || column > ScreenColumns) return;
  std::string text = f == 1 ? " " : "";
  if (menu.entryTextHook != nullptr)
    text += menu.entryTextHook(e.key, e.name.View());
  else
    text += e.name.View();
  const int width = f == 1 ? b.right - b.left - 1 : b.right - b.left + 1;
  if (static_cast<int>(text.size()) < width) text.resize(static_cast<std::size_t>(width), ' ');
  // Ends at the right screen edge at the latest.
  text.resize(std::min(text.size(), static_cast<std::size_t>(ScreenColumns - column + 1)));

  if (!e.enabled) {
    screen.WriteAt(text, row, column, Colour(screen, b, kMenuDisabled));
  } else if (&e == b.current) {
    screen.WriteAt(text, row, column, Colour(screen, b, kMenuHighlight));
    screen.PlaceCursor(column, row);
    if (b.helpRow >= 1 && b.helpRow <= ScreenRows) {
      std::string help(e.help.View());
      help.resize(static_cast<std::size_t>(ScreenColumns), ' ');
      screen.WriteAt(help, b.helpRow, 1, Colour(screen, b, kMenuHelpLine));
    }
  } else {
    screen.WriteAt(text, row, column, Colour(screen, b, kMenuBody));
    const int letter = e.selectPosition + f;  // 1-based position in the text
    if (e.selectPosition > 0 && letter <= static_cast<int>(text.size()))
      screen.WriteAt(text.substr(static_cast<std::size_t>(letter - 1), 1), row, column + letter - 1,
                     Colour(screen, b, kMenuSelectLetter));
  }
}

// Shows a box over the screen, keeping what it covers. False (error flag
// set) when a save buffer cannot be had; the display stops there.
bool DisplayBox(Screen& screen, const Menu& menu, MenuBox& b) {
  LimitToScreen(b);
  if (b.helpRow >= 1 && b.helpRow <= ScreenRows) {
    auto* saved = static_cast<platform::Cell*>(
        platform::AcquireMemory(ScreenCellBytes(1, b.helpRow, ScreenColumns, b.helpRow)));
    if (saved == nullptr) {
      errorFlag = true;
      return false;
    }
    screen.SaveScreenCells(1, b.helpRow, ScreenColumns, b.helpRow, saved);
    b.savedHelpRow = saved;
    screen.WriteAt(std::string(ScreenColumns, ' '), b.helpRow, 1, Colour(screen, b, kMenuHelpLine));
  }

  const int left = std::max(b.left, 1);
  const int top = std::max(b.top, 1);
  auto* saved = static_cast<platform::Cell*>(
      platform::AcquireMemory(ScreenCellBytes(left, top, b.right, b.bottom)));
  if (saved == nullptr) {
    errorFlag = true;
    return false;
  }
  screen.SaveScreenCells(left, top, b.right, b.bottom, saved);
  b.savedArea = saved;
  b.savedLeft = left;
  b.savedTop = top;
  b.savedRight = b.right;
  b.savedBottom = b.bottom;

  const std::string blanks(static_cast<std::size_t>(std::max(b.right - left + 1, 0)), ' ');
  for (int r = top; r <= b.bottom; ++r)
    screen.WriteAt(blanks, r, left, Colour(screen, b, kMenuBody));
  if (b.framed) {
    const ScopedSetting frameChars(FrameChars, b.frameChars);
    screen.DrawFrame(b.left, b.top, b.right, b.bottom, Colour(screen, b, kMenuFrame),
                     Colour(screen, b, kMenuHeader), {});
    std::string_view header = b.header.View();
    const int width = b.right - b.left + 1;
    if (!header.empty() && width > 0) {
      header = header.substr(0, std::min(header.size(), static_cast<std::size_t>(width)));
      screen.WriteAt(header, b.top, b.left + (width - static_cast<int>(header.size())) / 2,
                     Colour(screen, b, kMenuHeader));
    }
  }
  for (const MenuEntry* e = b.first; e != nullptr; e = e->next) DrawEntry(screen, menu, b, *e);
  return true;
}

void RestoreBox(Screen& screen, MenuBox& b) {
  if (b.savedArea != nullptr) {
    screen.RestoreScreenCells(b.savedLeft, b.savedTop, b.savedRight, b.savedBottom, b.savedArea);
    platform::ReleaseMemory(b.savedArea,
                            ScreenCellBytes(b.savedLeft, b.savedTop, b.savedRight, b.savedBottom));
    b.savedArea = nullptr;
  }
  if (b.savedHelpRow != nullptr) {
    screen.RestoreScreenCells(1, b.helpRow, ScreenColumns, b.helpRow, b.savedHelpRow);
    platform::ReleaseMemory(b.savedHelpRow,
                            ScreenCellBytes(1, b.helpRow, ScreenColumns, b.helpRow));
    b.savedHelpRow = nullptr;
  }
}

void RestartBox(MenuBox& b) {
  b.current = b.first;
  for (MenuEntry* e = b.first; e != nullptr; e = e->next)
    if (e->submenu != nullptr) RestartBox(*e->submenu);
}

void ChangeCurrent(Screen& screen, const Menu& menu, MenuBox& b, MenuEntry* e) {
  if (e == nullptr || e == b.current) return;
  MenuEntry* old = b.current;
  b.current = e;
  if (old != nullptr) DrawEntry(screen, menu, b, *old);
  DrawEntry(screen, menu, b, *e);
  if (MenuEntryChangedHook != nullptr) MenuEntryChangedHook(e->key);
}

// The next (or previous) enabled entry, going round; none when the step comes
// back to where it started.
MenuEntry* StepEntry(const MenuBox& b, bool forward) {
  MenuEntry* start = b.current;
  if (start == nullptr) return nullptr;
  MenuEntry* e = start;
  for (;;) {
    e = forward ? e->next : e->previous;
    if (e == nullptr) e = forward ? b.first : b.last;
    if (e == start) return nullptr;
    if (e->enabled) return e;
  }
}

MenuEntry* FirstEnabled(const MenuBox& b) {
  for (MenuEntry* e = b.first; e != nullptr; e = e->next)
    if (e->enabled) return e;
  return nullptr;
}

MenuEntry* LastEnabled(const MenuBox& b) {
  for (MenuEntry* e = b.last; e != nullptr; e = e->previous)
    if (e->enabled) return e;
  return nullptr;
}

MenuEntry* FindSelectLetter(const MenuBox& b, std::uint8_t typed) {
  if (typed < 32 || typed > 127) return nullptr;
  for (MenuEntry* e = b.first; e != nullptr; e = e->next) {
    if (!e->enabled || e->selectPosition < 1 ||
        e->selectPosition > static_cast<int>(e->name.length))
      continue;
    const auto letter = static_cast<std::uint8_t>(e->name.data[e->selectPosition - 1]);
    if (letter >= 32 && letter <= 127 && std::toupper(letter) == std::toupper(typed)) return e;
  }
  return nullptr;
}

std::uint32_t CurrentKey(const MenuBox& b) { return b.current != nullptr ? b.current->key : 0; }

}  // namespace

void InitMenuService() {
  errorFlag = false;
  building = nullptr;
  MenuHideCursor = true;
  MenuHelpHook = nullptr;
  MenuEntryChangedHook = nullptr;
}

bool MenuError() { return errorFlag; }

Menu* CreateMenu(const MenuKeySet& exitKeys, MenuEntryTextHook entryTextHook) {
  if (errorFlag) return nullptr;
  Menu* menu = AcquireRecord<Menu>();
  if (menu == nullptr) return nullptr;
  menu->exitKeys = exitKeys;
  menu->entryTextHook = entryTextHook;
  building = menu;
  return menu;
}

void OpenMenuBox(int left, int top, int helpRow, std::uint8_t orientation,
                 const FrameCharSet& frameChars, const MenuColours& colours,
                 std::string_view header) {
  if (errorFlag || building == nullptr) return;
  MenuBox* b = AcquireRecord<MenuBox>();
  if (b == nullptr) return;
  // Linked in first, so that FreeMenu releases it whatever fails next.
  b->nextInMenu = building->boxes;
  building->boxes = b;
  b->left = left;
  b->top = top;
  b->helpRow = helpRow;
  b->orientation = orientation;
  b->frameChars = frameChars;
  b->framed = !(frameChars == kNoMenuFrame);
  b->colours = colours;
  const int f = FrameWidth(*b);
  b->right = left - 1 + 4 * f;
  b->bottom = top + 2 * f - (orientation == kMenuVertical ? 1 : 0);
  LimitToScreen(*b);

  MenuBox* current = building->current;
  if (building->root == nullptr) {
    building->root = b;
  } else if (current != nullptr && current->current != nullptr) {
    current->current->submenu = b;
  }
  b->buildBelow = current;
  building->current = b;
  CopyText(header, b->header);
}

void SetMenuBoxRows(int rows) {
  if (errorFlag || building == nullptr || building->current == nullptr) return;
  MenuBox& b = *building->current;
  b.bottom = b.top + rows - 1;
  LimitToScreen(b);
}

void AddMenuEntry(std::string_view name, int displayPosition, int selectPosition, std::uint32_t key,
                  std::string_view helpText) {
  if (errorFlag || building == nullptr || building->current == nullptr) return;
  MenuBox& b = *building->current;
  MenuEntry* e = AcquireRecord<MenuEntry>();
  if (e == nullptr) return;
  e->previous = b.last;
  if (b.last != nullptr)
    b.last->next = e;
  else
    b.first = e;
  b.last = e;
  b.current = e;
  e->displayPosition = displayPosition;
  e->selectPosition = selectPosition;
  e->key = key;
  e->enabled = true;
  if (!CopyText(name, e->name) || !CopyText(helpText, e->help)) return;
  const int f = FrameWidth(b);
  b.bottom = std::max(b.bottom, b.top - 1 + 2 * f + displayPosition);
  b.right = std::max(b.right, b.left - 1 + static_cast<int>(e->name.length) + 4 * f);
  LimitToScreen(b);
}

void CloseMenuBox() {
  if (errorFlag || building == nullptr || building->current == nullptr) return;
  building->current = building->current->buildBelow;
}

void RestartMenu(Menu* menu) {
  if (errorFlag || menu == nullptr || menu->root == nullptr) return;
  RestartBox(*menu->root);
}

std::uint32_t RunMenu(Screen& screen, Menu* menu, std::uint8_t& endKey) {
  endKey = 0;
  if (errorFlag || menu == nullptr || menu->root == nullptr) return 0;
  const ScopedCursor cursor(screen);
  if (MenuHideCursor) screen.HideCursor();

  if (!menu->shown) {
    // Pushed before it is displayed, so that HideMenu gives back whatever a
    // display stopped by a shortage had already covered.
    menu->openStack = menu->root;
    menu->root->nextOpen = nullptr;
    menu->current = menu->root;
    menu->shown = true;
    if (DisplayBox(screen, *menu, *menu->root) && MenuEntryChangedHook != nullptr)
      MenuEntryChangedHook(CurrentKey(*menu->root));
  } else if (menu->current != nullptr && menu->current->current != nullptr) {
    DrawEntry(screen, *menu, *menu->current, *menu->current->current);
  }

  std::uint32_t result = 0;
  for (bool done = false; !done;) {
    if (errorFlag) {
      result = 0;
      endKey = 0;
      break;
    }
    KeyWord lastKey = 0;
    const std::uint8_t command = MatchCommand(MenuKeyTable.data(), screen, lastKey);
    endKey = platform::KeyChar(lastKey) != 0
                 ? platform::KeyChar(lastKey)
                 : static_cast<std::uint8_t>(platform::KeyScan(lastKey) + 128);
    MenuBox& b = *menu->current;
    if (menu->exitKeys.test(endKey)) {
      result = CurrentKey(b);
      break;
    }
    switch (command) {
      case kUp:
        ChangeCurrent(screen, *menu, b, StepEntry(b, false));
        break;
      case kDown:
        ChangeCurrent(screen, *menu, b, StepEntry(b, true));
        break;
      case kFirst:
        ChangeCurrent(screen, *menu, b, FirstEnabled(b));
        break;
      case kLast:
        ChangeCurrent(screen, *menu, b, LastEnabled(b));
        break;
      case kSelect:
      case kQuit:
        // Submenus are not opened or closed: both end in the box on view.
        result = CurrentKey(b);
        done = true;
        break;
      case kChar:
        if (MenuEntry* e = FindSelectLetter(b, platform::KeyChar(lastKey))) {
          ChangeCurrent(screen, *menu, b, e);
          endKey = 13;
          result = e->key;
          done = true;
        }
        break;
      case kHelp:
        if (MenuHelpHook != nullptr) MenuHelpHook(CurrentKey(b));
        break;
      default:  // Left, Right, MouseSelect, None: nothing in a single vertical box
        break;
    }
  }

  return result;
}

void HideMenu(Screen& screen, Menu* menu, bool restart) {
  if (menu == nullptr) return;
  while (MenuBox* b = menu->openStack) {
    menu->openStack = b->nextOpen;
    b->nextOpen = nullptr;
    RestoreBox(screen, *b);
  }
  menu->shown = false;
  if (restart) RestartMenu(menu);
}

void FreeMenu(Screen& screen, Menu*& menu) {
  if (menu == nullptr) return;
  if (menu->shown) HideMenu(screen, menu, false);
  MenuBox* b = menu->boxes;
  while (b != nullptr) {
    MenuBox* nextBox = b->nextInMenu;
    MenuEntry* e = b->first;
    while (e != nullptr) {
      MenuEntry* nextEntry = e->next;
      ReleaseText(e->name);
      ReleaseText(e->help);
      ReleaseRecord(e);
      e = nextEntry;
    }
    ReleaseText(b->header);
    ReleaseRecord(b);
    b = nextBox;
  }
  if (building == menu) building = nullptr;
  ReleaseRecord(menu);
  menu = nullptr;
}

}  // namespace tui
