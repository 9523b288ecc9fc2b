// The menu service: framed boxes of one-line entries with a highlight and a
// help line for the highlighted entry, chosen with the keys of the
// MenuKeyTable.
//
// A menu is built by a sequence of calls (CreateMenu, OpenMenuBox,
// SetMenuBoxRows, AddMenuEntry for each entry, CloseMenuBox, RestartMenu),
// run with RunMenu, erased with HideMenu and released with FreeMenu. Every
// record, copied text and screen save buffer comes from the memory service.
//
// Errors: the service keeps one error flag, set by any failed allocation and
// cleared only by InitMenuService. While it is set CreateMenu gives no menu,
// the other building calls do nothing and RunMenu returns key 0 with end key
// 0 without showing anything. HideMenu and FreeMenu still work, so that what
// was shown is given back and what was taken is released.
//
// Reach: vertical boxes, one box per menu as run. Submenus are linked while
// building (a box opened while a box with a current entry is current becomes
// that entry's submenu, and FreeMenu releases it), but RunMenu neither opens
// nor closes them; the entries of a horizontal box are placed as in a vertical
// one; disabled entries are drawn and skipped, but no call disables one;
// shadows, window animation, sound and mouse input are not drawn or read.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "tui/command_keys.h"
#include "tui/screen_service.h"

namespace tui {

struct Menu;  // opaque; lives in memory taken from the memory service

// End-key values (see RunMenu) that end a run at once.
using MenuKeySet = std::bitset<256>;
// Rewrites an entry's name before it is drawn.
using MenuEntryTextHook = std::string (*)(std::uint32_t key, std::string_view name);
// Help and entry-changed hooks; they receive the current entry's key.
using MenuHook = void (*)(std::uint32_t key);

// The eight colours of a box; all but kMenuDisabled pass through MapColour.
enum MenuColourIndex : std::uint8_t {
  kMenuFrame = 0,
  kMenuHeader = 1,
  kMenuBody = 2,  // box body and normal entries
  kMenuHighlight = 3,
  kMenuSelectLetter = 4,
  kMenuHelpLine = 5,
  kMenuDisabled = 6,
  kMenuShadow = 7,
};
using MenuColours = std::array<std::uint8_t, 8>;

// Six 0xFF frame characters: an unframed box.
inline constexpr FrameCharSet kNoMenuFrame{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

inline constexpr std::uint8_t kMenuVertical = 0;
inline constexpr std::uint8_t kMenuHorizontal = 1;

// Service settings; InitMenuService installs the values noted.
extern bool MenuHideCursor;            // on: cursor hidden while a menu runs
extern MenuHook MenuHelpHook;          // none
extern MenuHook MenuEntryChangedHook;  // none

// Start-up: clears the error flag and the menu being built, installs the settings.
void InitMenuService();
// The error flag.
bool MenuError();

// A zeroed menu with the exit-key set and hook; it becomes the menu being
// built. Null (error flag set) when memory is short or the flag is set.
Menu* CreateMenu(const MenuKeySet& exitKeys, MenuEntryTextHook entryTextHook);

// A box in the menu being built, made the current box; the first becomes the
// root. The header is copied (cut to 255 characters); none when empty.
void OpenMenuBox(int left, int top, int helpRow, std::uint8_t orientation,
                 const FrameCharSet& frameChars, const MenuColours& colours,
                 std::string_view header);
// The current box's bottom becomes top + rows - 1, limited to the screen.
void SetMenuBoxRows(int rows);
// Appends an entry to the current box (it becomes the box's current entry)
// and grows the box to fit it. selectPosition: the 1-based index of the select
// letter in the name, 0 for none. Name and help text are copied (cut to 255).
void AddMenuEntry(std::string_view name, int displayPosition, int selectPosition, std::uint32_t key,
                  std::string_view helpText);
// Ends the current box; the box it was opened from, if any, becomes current.
void CloseMenuBox();
// The current entry of the root box and of every submenu becomes its first.
void RestartMenu(Menu* menu);

// Shows the menu if it is not shown (else redraws the current entry) and lets
// the reader move the highlight until Enter, Esc, a key of the exit-key set or
// an entry's select letter (which highlights that entry; end key 13). Returns
// the current entry's key; endKey receives the character of the last key
// read, or its scan code + 128 (modulo 256) for a key without one: 13 for
// Enter, 27 for Esc. The menu stays on the screen. The cursor's shape and
// position are as before on return. No menu or the error flag: 0, end key 0.
std::uint32_t RunMenu(Screen& screen, Menu* menu, std::uint8_t& endKey);

// Erases every open box, newest first, giving back the screen under it and
// its help row; the menu is no longer shown. With restart, RestartMenu follows.
void HideMenu(Screen& screen, Menu* menu, bool restart);

// Releases a menu with all its boxes, entries and copied texts (hiding it
// first if it is shown) and sets the handle to null.
void FreeMenu(Screen& screen, Menu*& menu);

}  // namespace tui
