// The pick list: a numbered list of short text items shown in columns inside
// a window box, with a highlight the reader moves with the keys of the
// PickKeyTable until an item is chosen or the list is left.
//
// Items are fetched one at a time from the caller's item text, so the list
// holds no strings. Layout is column-major: with T rows in all, the cell at
// screen row r and column j shows item F + (r - 1) + (j - 1) * T, where F is
// the first visible row; scrolling moves all columns together.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "tui/command_keys.h"
#include "tui/search_prompt.h"
#include "tui/window_box.h"

namespace tui {

// Gives the text of item 1..N (up to 255 characters).
using PickItemText = std::function<std::string(std::uint16_t item)>;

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

struct PickOptions {
  std::uint8_t columns = 1;          // K
  std::uint16_t minimumRows = 0;     // lower bound of the row count T
  std::uint16_t maximumRows = 9999;  // upper bound of the visible rows
  bool wrapOnlyWhenFits = true;      // wrap at the ends only with nothing to scroll
  bool scrollIndicator = true;       // indicator in the bottom frame line
  bool pageMode = true;              // PageUp/PageDown land on the top/bottom row
  bool hideCursor = true;            // cursor invisible while the list runs
  bool letterSearch = false;         // typed characters move the highlight
};

// A key sequence (one or two keys) that ends a list with an exit command.
struct PickExitKey {
  ListCommand command;  // kExit1 to kExit4
  std::uint8_t keyCount;
  KeyWord key1, key2;
};

// How a run ended: kSelect, kQuit or an exit command, with the highlighted
// item and the first visible row.
struct PickResult {
  std::uint8_t command;
  std::uint16_t choice;
  std::uint16_t firstRow;
};

class PickList {
 public:
  // A list of `count` items on the screen. Its keys are those of the
  // PickKeyTable with the exit keys bound over them (as RebindKey binds, in
  // a copy of the table of the same capacity); KeysBound() is false when one
  // of them could not be bound, and the list then never runs.
  PickList(Screen& screen, PickItemText itemText, std::uint16_t count, const PickColours& colours,
           const PickOptions& options = {}, std::span<const PickExitKey> exitKeys = {});

  bool KeysBound() const { return keysBound_; }

  // Creates a window box for the list from (left, top) to (right, bottom),
  // shrunk to the rows the list needs, runs the list in it from `choice` (a
  // value outside 1..N starts on item 1), then hides the box. Nothing, with
  // nothing shown and all memory given back, when the box cannot be created
  // or shown, when there are no items, without item text or keys.
  std::optional<PickResult> PickFrom(int left, int top, int right, int bottom, bool framed,
                                     std::string_view header, std::uint16_t choice);

  // PickFrom for a list that answers a command in place: each end of a run
  // on `again` (or on `againToo`, when not kNone) calls `onAgain` with the
  // shown box and how the run ended, and the list runs again
  // from the item and first row it ended on; it ends on any other command.
  using PickAgain = std::function<void(const WindowBox& box, const PickResult& picked)>;
  std::optional<PickResult> PickFrom(int left, int top, int right, int bottom, bool framed,
                                     std::string_view header, std::uint16_t choice,
                                     ListCommand again, const PickAgain& onAgain,
                                     ListCommand againToo = kNone);

  // The message (a search's "Not found", say) on the line of `place` from the
  // moment the next Run has drawn the list until its first key is read; the
  // line is then as before.
  void ShowMessageUntilKey(const PromptPlace& place, std::string message);

  // Positions the highlight from `choice` and `firstRow` in the shown box and
  // draws all visible items and the scroll indicator; reads no keys. Nothing
  // for a box that is not shown, without item text or items.
  void Draw(const WindowBox& box, std::uint16_t choice, std::uint16_t firstRow);

  // Runs the selection loop in the shown box until Quit, Select or an exit
  // command. The box stays on the screen, the highlight with it unless
  // `unhighlightAtEnd`, the scroll indicator without; the cursor is as
  // before. Nothing in the cases Draw does nothing, or without keys.
  std::optional<PickResult> Run(const WindowBox& box, bool unhighlightAtEnd, std::uint16_t choice,
                                std::uint16_t firstRow);

 private:
  // The bottom row of the box PickFrom makes for the list from `top` to at
  // most `bottom`: shrunk to the rows the list needs. Nothing when not even
  // one row fits.
  std::optional<int> FittedBottom(int top, int bottom, bool framed) const;
  bool SetUp(const WindowBox& box);
  int TotalRows() const;
  int Item(int r, int j) const { return f_ + (r - 1) + (j - 1) * t_; }
  bool Exists(int r, int j) const { return Item(r, j) <= n_; }
  void PositionOn(int item, int firstRow);
  void DrawCell(int r, int j, bool highlighted);
  void DrawIndicator();
  void RemoveIndicator();
  void DrawAll();
  void Redraw();
  void ScrollUp();
  void ScrollDown();
  void PreviousColumn();
  void NextColumnOrFirst();
  void RowBack();
  void RowForward();
  void MoveUp();
  void MoveDown();
  void MoveLeft();
  void MoveRight();
  void MovePageUp();
  void MovePageDown();
  void SearchLetter(std::uint8_t typed);
  void SettleOnItem();

  Screen& screen_;
  PickItemText itemText_;
  int n_;
  PickColours colours_;
  PickOptions options_;
  std::array<std::uint8_t, kPickKeyTableCapacity + 1> keys_;
  bool keysBound_ = true;

  // Working state of a drawing or a run. Invariants once set up:
  // 1 <= V <= T <= N, S = T - V + 1, 1 <= F <= S, 1 <= R <= V, 1 <= J <= K,
  // and the cell (R, J) holds item I <= N.
  int k_ = 1;  // columns
  int innerLeft_ = 0, innerTop_ = 0, innerWidth_ = 0, innerHeight_ = 0;
  int columnWidth_ = 0;        // Wc
  int t_ = 0, v_ = 0, s_ = 0;  // total rows, visible rows, scroll positions
  int f_ = 1, r_ = 1, j_ = 1, i_ = 1;
  bool wrap_ = false;
  bool indicator_ = false;
  int indicatorWidth_ = 0, indicatorColumn_ = 0, indicatorRow_ = 0;
  std::uint8_t horizontalFrameChar_ = 0;
  int drawnF_ = 0, drawnR_ = 0, drawnJ_ = 0;  // what the screen shows; drawnF 0: nothing yet

  // The message of ShowMessageUntilKey, until a Run shows it.
  std::optional<std::pair<PromptPlace, std::string>> message_;
};

}  // namespace tui
