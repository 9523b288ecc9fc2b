// The pick list: a numbered list of short text items shown in columns inside
// a window box, with a highlight the reader moves with the keys of the
// PickKeyTable until an item is chosen or the list is left.
//
// Items are fetched one at a time from a caller-supplied item-text routine, so
// the list holds no strings. Layout is column-major: with T rows in all, the
// cell at screen row r and column j shows item F + (r - 1) + (j - 1) * T,
// where F is the first visible row; scrolling moves all columns together.
//
// Each of PickFromList, DrawPickList and RunPickList saves every setting below
// and all of the list's working state on entry and puts them back on return,
// so a caller's settings survive and one list may run while another is
// suspended (an item-text routine or hook may run a list of its own).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tui/command_keys.h"
#include "tui/window_box.h"

namespace tui {

// Gives the text of item 1..N (up to 255 characters). The one routine in the
// program through which a lower layer calls upwards.
using PickItemText = std::string (*)(std::uint16_t item);
// Help and item-change hooks; they receive the highlighted item.
using PickHook = void (*)(std::uint16_t item);

// The six attributes of a list, written as given (no colour mapping).
enum PickColourIndex : std::uint8_t {
  kPickNormal = 0,      // items; also the window's text attribute
  kPickFrame = 1,       // frame; also the scroll indicator
  kPickHeader = 2,      // window header
  kPickHighlight = 3,   // the highlighted item
  kPickMarked = 4,      // alternates of 0 and 3 for marked items; no item is
  kPickMarkedHigh = 5,  // ever marked, so these two never show
};
using PickColours = std::array<std::uint8_t, 6>;

// Settings, program-wide. InitPickList installs the values noted.
extern std::uint8_t PickColumns;       // K, 1; callers set it around a use
extern std::uint16_t PickMinimumRows;  // 0: lower bound of the row count T
extern std::uint16_t PickMaximumRows;  // 9999: upper bound of the visible rows
extern bool PickWrapOnlyWhenFits;      // on: wrap at the ends only with nothing to scroll
extern bool PickScrollIndicator;       // on: indicator in the bottom frame line
extern bool PickPageMode;              // on: PageUp/PageDown land on the top/bottom row
extern bool PickHideCursor;            // on: cursor invisible while the list runs
extern bool PickLetterSearch;          // off: typed characters do not move the highlight
extern PickHook PickHelpHook;          // none: called on Help
extern PickHook PickItemChangeHook;    // none: called before each command is read

// The ListCommand that ended the last list (9 Select, 8 Quit, 14 to 17 the
// exit commands). Not a setting: it is not put back on return.
extern std::uint8_t PickCommand;

// Installs the defaults above (start-up, after the window and menu services).
void InitPickList();

// Creates a window box for the list from (left, top) to (right, bottom),
// shrunk to the rows the list needs, runs the list in it from `choice` (a
// value outside 1..N starts on item 1), then hides and frees the box. True
// when the list ran, whatever command ended it: the caller then reads
// PickCommand and `choice`. False, with nothing shown and all memory given
// back, when the box cannot be created or shown, when there are no items, or
// without an item-text routine.
bool PickFromList(Screen& screen, PickItemText itemText, std::uint16_t count, int left, int top,
                  int right, int bottom, bool framed, const PickColours& colours,
                  std::string_view header, std::uint16_t& choice);

// Shows the box if it is not shown, positions the highlight from `choice` and
// `firstRow`, and draws all visible items and the scroll indicator; reads no
// keys. Does nothing without a box, an item-text routine or items, or when the
// box cannot be shown.
void DrawPickList(Screen& screen, WindowBox* box, PickItemText itemText, std::uint16_t count,
                  const PickColours& colours, std::uint16_t choice, std::uint16_t firstRow);

// Shows the box if it is not shown, then runs the selection loop in it until
// Quit, Select or an exit command 14 to 17. On return `choice` holds the
// highlighted item and `firstRow` the first visible row; the box stays on the
// screen, the highlight with it unless `unhighlightAtEnd`, the scroll
// indicator without. Does nothing in the cases DrawPickList does nothing.
void RunPickList(Screen& screen, WindowBox* box, PickItemText itemText, std::uint16_t count,
                 const PickColours& colours, bool unhighlightAtEnd, std::uint16_t& choice,
                 std::uint16_t& firstRow);

}  // namespace tui
