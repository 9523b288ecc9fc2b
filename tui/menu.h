// The menu: a framed box of one-line entries with a highlight and a help line
// for the highlighted entry, chosen with the keys of the MenuKeyTable.
//
// A menu is made with its box, given its entries, run, hidden and, at the
// latest when it goes, hidden for good. The screen beneath the box and the
// help row is saved in memory of the memory service while it is shown; when
// memory is short for that the menu fails (Failed()), shows nothing more and
// every run ends at once with key 0.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory_service.h"
#include "tui/command_keys.h"
#include "tui/screen_service.h"

namespace tui {

// End-key values (see Menu::Run) that end a run at once.
using MenuKeySet = std::bitset<256>;

// The six colours of a box, each shown through MapColour.
enum MenuColourIndex : std::uint8_t {
  kMenuFrame = 0,
  kMenuHeader = 1,
  kMenuBody = 2,  // box body and normal entries
  kMenuHighlight = 3,
  kMenuSelectLetter = 4,
  kMenuHelpLine = 5,
};
using MenuColours = std::array<std::uint8_t, 6>;

// Six 0xFF frame characters: an unframed box.
inline constexpr FrameCharSet kNoMenuFrame{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

struct MenuOptions {
  bool hideCursor = true;  // the cursor is hidden while the menu runs
  MenuKeySet exitKeys;     // none
};

// How a run ended: the current entry's key, and the character of the last
// key read, or its scan code + 128 (modulo 256) for a key without one: 13
// for Enter, 27 for Esc.
struct MenuChoice {
  std::uint32_t key;
  std::uint8_t endKey;
};

class Menu {
 public:
  // An empty box with its top-left corner at (left, top) and its help line on
  // screen row helpRow (0: none); the header is copied (cut to 255
  // characters), none when empty.
  Menu(int left, int top, int helpRow, const FrameCharSet& frameChars, const MenuColours& colours,
       std::string_view header, const MenuOptions& options = {});
  // Hidden first when shown.
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  // The box's bottom becomes top + rows - 1, limited to the screen.
  void SetRows(int rows);
  // Appends an entry (it becomes the current one) and grows the box to fit
  // it. selectPosition: the 1-based index of the select letter in the name, 0
  // for none. Name and help text are copied (cut to 255).
  void AddEntry(std::string_view name, int displayPosition, int selectPosition, std::uint32_t key,
                std::string_view helpText);
  // The first entry becomes the current one.
  void Restart();

  // Shows the menu on the screen if it is not shown (else redraws the current
  // entry) and lets the reader move the highlight until Enter, Esc, a key of
  // the exit-key set or an entry's select letter (which highlights that
  // entry; end key 13). The menu stays on the screen; the cursor's shape and
  // position are as before on return. Without entries the key is 0. A
  // failed menu, or one that fails now: key 0, end key 0, no key read.
  MenuChoice Run(Screen& screen);

  // Gives back the screen under the box and its help row; the menu is no
  // longer shown. With restart, Restart follows.
  void Hide(bool restart);

  bool Failed() const { return failed_; }

 private:
  struct Entry {
    int displayPosition;  // row inside the box, 1 = first inner row
    int selectPosition;   // 1-based index of the select letter in the name; 0 = none
    std::uint32_t key;
    std::string name, help;
  };

  int FrameWidth() const { return framed_ ? 1 : 0; }
  void LimitToScreen();
  std::uint8_t Colour(MenuColourIndex index) const;
  void DrawEntry(std::size_t e);
  bool Display();
  void ChangeCurrent(std::size_t e);
  std::size_t FindSelectLetter(std::uint8_t typed) const;
  std::uint32_t CurrentKey() const;

  int left_, top_, right_, bottom_;  // outer rectangle, frame included
  int helpRow_;
  FrameCharSet frameChars_;
  bool framed_;
  MenuColours colours_;
  std::string header_;
  MenuOptions options_;
  std::vector<Entry> entries_;
  std::size_t current_ = 0;  // entries_.size(): none

  // While shown: the screen, and the help row and the rectangle as they were beneath.
  Screen* screen_ = nullptr;
  platform::MemoryBlock savedHelpRow_;
  platform::MemoryBlock savedArea_;
  int savedLeft_ = 0, savedTop_ = 0, savedRight_ = 0, savedBottom_ = 0;
  bool failed_ = false;
};

}  // namespace tui
